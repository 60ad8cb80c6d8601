/*
 * Turns the Rate setting or the screen size into one process-wide UI scale. That scale chooses the
 * skin set, the image scale and eight font heights, and Scaled multiplies design values by it.
 * LoadDisplayScale must run first; until then the defaults give a scale of 1.0.
 */
#include "DisplayScale.h"

#include "Decimal.h"
#include "Settings.h"

#include <algorithm>
#include <cmath>

namespace blockdock {
namespace {

// Guards the truncations below against products such as 10 * 1.4f landing at 13.9999.
int Trunc(double value)
{
    // Example: 10 * 1.4f is 13.9999997 as a double; adding 1e-4 brings it above 14, so the result
    // is 14 rather than 13.
    return static_cast<int>(std::floor(value + 1e-4));
}

float ScaleFromRate(const QString& rate, int width, int height)
{
    if (rate != u"-1") {
        // "nan" and "inf" parse too; neither is a scale.
        const double value = DecimalToDouble(rate);
        return (!std::isfinite(value) || value < 1.0 || value > 5.0) ? 1.0f : static_cast<float>(value);
    }
    if (width <= 1800 && height <= 1800)
        return 1.0f;
    // Cut, not rounded, to two decimals; in whole hundredths so no binary fraction creeps in.
    const long long hundredths = std::min(100LL * width / 1500, 100LL * height / 800);
    return static_cast<float>(hundredths / 100.0);
}

int FontBaseHeight(float x)
{
    if (x <= 1.0f)
        return 18;
    if (x < 2.0f)
        return Trunc(18.0 * x) - Trunc(10.0 * x) % 10;
    return Trunc(18.0 * x) - 10;
}

DisplayScale& ProcessScale()
{
    static DisplayScale scale;
    return scale;
}

} // namespace

DisplayScale ComputeDisplayScale(const QString& rate, int screenWidth, int screenHeight)
{
    DisplayScale scale;
    const float x = ScaleFromRate(rate, screenWidth, screenHeight);
    scale.scaleFactor = x;
    // Each step has a matching skin set. Example: x=1.7 picks "_2" with images at 1.5, and x=2.53
    // is the first value to pick "_4".
    if (x < 1.2f) {
        scale.skinSuffix = QStringLiteral("_1");
        scale.imageScale = 1.0f;
    } else if (x < 1.86f) {
        scale.skinSuffix = QStringLiteral("_2");
        scale.imageScale = 1.5f;
    } else if (x < 2.53f) {
        scale.skinSuffix = QStringLiteral("_3");
        scale.imageScale = 2.5f;
    } else {
        scale.skinSuffix = QStringLiteral("_4");
        scale.imageScale = 3.5f;
    }
    const int h = FontBaseHeight(x);
    scale.fontBaseHeight = h;
    scale.fonts = {{
        {h, 400, false},       // FontNormal
        {h, 400, true},        // FontUnderline
        {h, 700, false},       // FontBold
        {h + 2, 400, false},   // FontMedium
        {h + 2, 700, false},   // FontMediumBold
        {h + 4, 400, false},   // FontLarge
        {h + 4, 700, false},   // FontLargeBold
        {h + 12, 400, false},  // FontTitle
    }};
    return scale;
}

void LoadDisplayScale(int screenWidth, int screenHeight)
{
    ProcessScale() = ComputeDisplayScale(AppSettings().rate(), screenWidth, screenHeight);
}

const DisplayScale& CurrentDisplayScale()
{
    return ProcessScale();
}

int Scaled(double designValue)
{
    // The conversion truncates toward zero. Example: 10 at scale 1.5 gives 15, and 7 gives 10.
    return static_cast<int>(static_cast<float>(designValue) * ProcessScale().scaleFactor);
}

} // namespace blockdock
