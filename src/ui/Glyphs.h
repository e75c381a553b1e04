#pragma once

#include <QIcon>

// Pictures of the large buttons, drawn at start (much cheaper than loading the style's
// image files for every button).
enum class Glyph {
    Connect,
    Colors,
    Jobs,
    Customer,
    Data,
    Exit,
    Upload,
    Download,
    Clear,
    ClearTable
};

QIcon GlyphIcon(Glyph glyph);
