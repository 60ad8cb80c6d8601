#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace blockdock::server {

// The kinds of block the sample libraries hold, each drawn in plan view as CAD blocks are.
enum class Shape {
    Sofa,
    Armchair,
    CoffeeTable,
    TvCabinet,
    Bed,
    Wardrobe,
    Nightstand,
    DiningTable,
    RoundTable,
    Door,
    DoubleDoor,
    SlidingDoor,
    Window,
    Toilet,
    Washbasin,
    Bathtub,
    Shower,
    KitchenSink,
    Stove,
    Fridge,
    Desk,
    OfficeChair,
    Bookshelf,
    Plant,
};

// A clean line drawing of the block on white, fitted into `size` with a margin. `variant`
// changes sizes and details, so blocks of one kind still look different.
[[nodiscard]] QImage DrawBlock(Shape shape, int variant, QSize size);

// An ad picture: a coloured panel with the block drawn large in white lines.
[[nodiscard]] QImage DrawAd(Shape shape, QColor colour, QSize size);

}  // namespace blockdock::server
