#pragma once
// A paint device that draws nothing and records every run of text painted on it: the text, its
// font, where its glyphs reach and the clip it was drawn in. A text that reaches past its clip,
// or that was cut with an ellipsis, did not fit its box.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QFontInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace blockdock::test {

struct DrawnText {
    QString text;
    QFont font;
    QRectF extent;  // device pixels from the run's start to its advance
    QRectF clip;    // device pixels; empty without a clip
    bool clipped = false;

    // Half a pixel of slack for the subpixel start of a centred run.
    bool cut() const
    {
        return text.contains(QChar(0x2026))
            || (clipped && (extent.left() < clip.left() - 0.5 || extent.right() > clip.right() + 0.5));
    }
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : size_(size), engine_(std::make_unique<Engine>(texts)) {}
    ~TextRecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return engine_.get(); }

    // Everything the widget and its visible children paint.
    void render(QWidget& widget)
    {
        QPainter painter(this);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    std::vector<DrawnText> texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(std::vector<DrawnText>& texts) : QPaintEngine(QPaintEngine::AllFeatures), texts_(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QTransform toDevice = painter()->deviceTransform();
            const QRectF run(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            DrawnText drawn{item.text(), item.font(), toDevice.mapRect(run), {}, painter()->hasClipping()};
            if (drawn.clipped)
                drawn.clip = toDevice.mapRect(painter()->clipBoundingRect());
            texts_.push_back(drawn);
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        std::vector<DrawnText>& texts_;
    };

    QSize size_;
    std::unique_ptr<Engine> engine_;
};

// Every recorded text fits its box, in a font of at least 11 pixels.
inline void ExpectUncut(const std::vector<DrawnText>& texts, const QString& where, float scale)
{
    for (const DrawnText& drawn : texts) {
        EXPECT_FALSE(drawn.cut()) << where.toStdString() << ": \"" << drawn.text.toStdString() << "\" reaches "
                                  << drawn.extent.left() << " to " << drawn.extent.right() << " in a box of "
                                  << drawn.clip.left() << " to " << drawn.clip.right() << " at scale " << scale;
        EXPECT_GE(QFontInfo(drawn.font).pixelSize(), 11) << where.toStdString() << ": \"" << drawn.text.toStdString() << "\"";
    }
}

} // namespace blockdock::test
