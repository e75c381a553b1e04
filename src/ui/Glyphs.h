#pragma once

#include <QIcon>

namespace kzr::ui {

// Pictures of the large buttons, drawn by code when a button is first painted (much cheaper
// than loading image files for every button).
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

} // namespace kzr::ui
