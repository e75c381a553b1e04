#pragma once

namespace kzr::core {

// The maker's web address: the About window's link and the author of the PDF documents.
inline constexpr char MakerWebSite[] = "https://www.kalmir-zr.example";
// Company name, web address and e-mail address in one line, for the documents' letterhead.
inline constexpr char MakerCompanyLine[] =
    "KALMIR ZR Colour Instruments   www.kalmir-zr.example   info@kalmir-zr.example";

} // namespace kzr::core
