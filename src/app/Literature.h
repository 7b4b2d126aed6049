#pragma once

#include <QString>
#include <array>

// The product brochures of the Literature menu and of the "Product
// Literature" pop-up. Each file lies in the program's folder.
struct LiteratureEntry
{
    QString caption;
    QString fileName;
};

inline const std::array<LiteratureEntry, 5> Literature{{
    {QStringLiteral("Plenvor Brochure"), QStringLiteral("PlenvorBrochure.pdf")},
    {QStringLiteral("Kestrova Brochure"), QStringLiteral("KestrovaBrochure.pdf")},
    {QStringLiteral("Orvanta Vacuum Systems Brochure"), QStringLiteral("OrvantaBrochure.pdf")},
    {QStringLiteral("Bellwyn Vacuum Systems Brochure"), QStringLiteral("BellwynBrochure.pdf")},
    {QStringLiteral("Quillon Brochure"), QStringLiteral("QuillonBrochure.pdf")},
}};
