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
    ClearTable,
    // The library's imports: a database file, a spreadsheet, a CxF file of spectra, a server.
    ImportDatabase,
    ImportSheet,
    ImportCxf,
    ImportServer
};

QIcon GlyphIcon(Glyph glyph);

} // namespace kzr::ui
