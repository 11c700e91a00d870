/*
 * Provides the two built-in designs as function-local statics, each built once on its first call
 * and handed out as a const reference that lives until the program ends. Both use positional
 * aggregate initialisation, so each value fills the Design field at the same position in the
 * struct's declaration order. Adding, removing or reordering a field in Design shifts every later
 * value in both lists.
 */
#include "SkinDesigns.h"

namespace skingen {

const Design& DefaultDesign()
{
    // Positional order matches Design: the name, then headerHeight 26, captionAlign "left",
    // captionX 32 and headerFontSize 9, then the colour groups in field order.
    static const Design d = {
        "Default",
        26, "left", 32, 9,
        QColor("#3d7cc9"), QColor("#2c63a8"), QColor("#24558f"),
        QColor("#c9d3df"), QColor("#b5c1cf"), QColor("#a3b0bf"),
        QColor("#ffffff"), QColor("#4a5666"),
        QColor("#ffffff"),
        QColor("#24558f"), QColor("#c9d6e6"),
        QColor("#f7f8fa"), QColor("#eceff3"), QColor("#d5dae1"), QColor("#1f2933"), QColor("#2c63a8"),
        QColor("#163d6b"),
        QColor("#fbfcfd"), QColor("#e8ecf1"), QColor("#cfd6df"),
        true, QColor("#eef2f7"), QColor("#e1e7ef"),
        QColor("#dbe8f7"), QColor("#9dbde3"), QColor("#c3d7ef"), QColor("#7fa6d6"),
        QColor("#3b4754"), QColor("#2f7bd6"), QColor("#2e9e5b"), QColor("#d64541"), QColor("#f0b23e"),
        QColor("#ffffff"),
        QColor("#eef1f5"), QColor("#e2e6ec"), QColor("#f9fafb"), QColor("#c8cfd8"), QColor("#2a3440"),
        QColor("#9aa5b3"),
        QColor("#ffffff"), QColor("#1f2933"), QColor("#cfe1f7"), QColor("#0b3d77"), QColor("#f1f3f6"),
        QColor("#1a7f37"), QColor("#8250df"), QColor("#cf222e"), QColor("#0550ae"), QColor("#1f2933"),
        QColor("#a40e26"), QColor("#57606a"),
        QColor("#f6f8fa"), QColor("#1f2933"), QColor("#3d7cc9"),
        QColor("#dcebfb"), QColor("#6fa0dc"), QColor("#eef0f3"), QColor("#b8c0ca"),
    };
    return d;
}

const Design& DarkDesign()
{
    // ownQuickBar is false here, so quickTop and quickBottom stay default QColor values. drawSkin
    // draws no quick-bar background for this design and skinIni omits its keys. captionX 0 makes
    // the preview centre its caption bar.
    static const Design d = {
        "Dark",
        28, "center", 0, 9,
        QColor("#2f343d"), QColor("#262a31"), QColor("#4d8fe0"),
        QColor("#2a2d33"), QColor("#24272c"), QColor("#3a3e45"),
        QColor("#e8ebf0"), QColor("#8a919c"),
        QColor("#c9ced6"),
        QColor("#16181c"), QColor("#3a3f48"),
        QColor("#2b2f36"), QColor("#262a30"), QColor("#1b1e22"), QColor("#d5d9e0"), QColor("#6cb0ff"),
        QColor("#9ccaff"),
        QColor("#2a2e35"), QColor("#22252b"), QColor("#17191d"),
        false, QColor(), QColor(),
        QColor("#3a414c"), QColor("#56606e"), QColor("#1f2329"), QColor("#4d8fe0"),
        QColor("#c9ced6"), QColor("#6cb0ff"), QColor("#4cc27a"), QColor("#f0625d"), QColor("#f2bf57"),
        QColor("#3a3f48"),
        QColor("#23262c"), QColor("#1d2025"), QColor("#2c3037"), QColor("#3d434c"), QColor("#d5d9e0"),
        QColor("#6b7380"),
        QColor("#1e2126"), QColor("#d7dae0"), QColor("#34557f"), QColor("#ffffff"), QColor("#272a30"),
        QColor("#7fd88f"), QColor("#d2a8ff"), QColor("#ff7b72"), QColor("#79c0ff"), QColor("#d7dae0"),
        QColor("#ffa198"), QColor("#9aa3ad"),
        QColor("#25282e"), QColor("#d7dae0"), QColor("#4d8fe0"),
        QColor("#2f5f9a"), QColor("#4d8fe0"), QColor("#3a3f48"), QColor("#575e69"),
    };
    return d;
}

}  // namespace skingen
