#pragma once
// The UI scale: every design value v is drawn at trunc(v * scaleFactor) pixels, the skin picture
// set matches the scale, and eight shared fonts derive their heights from it.

#include <QString>

#include <array>

namespace blockdock {

struct FontSpec {
    int cellHeight = 0;  // pixels from the top of the tallest glyph to the bottom of the lowest
    int weight = 400;    // 400 normal, 700 bold
    bool underline = false;
};

enum FontRole { FontNormal, FontUnderline, FontBold, FontMedium, FontMediumBold, FontLarge, FontLargeBold, FontTitle, FontRoleCount };

struct DisplayScale {
    float scaleFactor = 1.0f;
    float imageScale = 1.0f;
    QString skinSuffix = QStringLiteral("_1");
    int fontBaseHeight = 18;
    std::array<FontSpec, FontRoleCount> fonts{};
};

// rate is the `Rate` setting; "-1" derives the scale from the primary screen's size in pixels.
DisplayScale ComputeDisplayScale(const QString& rate, int screenWidth, int screenHeight);

// Computes the process's scale from the `Rate` setting once, at start-up, before any window.
void LoadDisplayScale(int screenWidth, int screenHeight);
const DisplayScale& CurrentDisplayScale();

// trunc(v * scaleFactor) for the process's scale.
int Scaled(double designValue);

// The Chinese UI faces, best first.
inline const QString kUiFontFamilies[] = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};

} // namespace blockdock
