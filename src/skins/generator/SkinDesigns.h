#pragma once
// The two skins that ship with the program: their colours and measures.
#include <QColor>

namespace skingen {

struct Design {
    const char* name;
    // Header
    int headerHeight;
    const char* captionAlign;
    int captionX;
    int headerFontSize;  // points
    QColor headerTop, headerBottom, headerLine;
    QColor passiveTop, passiveBottom, passiveLine;
    QColor captionActive, captionPassive;
    QColor systemGlyph;
    // Frame
    QColor borderOuter, borderInner;
    // Menu bar
    QColor menuTop, menuBottom, menuLine, menuText, menuOver, menuDown;
    // Toolbar and quick-connect bar
    QColor toolTop, toolBottom, toolLine;
    bool ownQuickBar;  // a separate quick-connect background, else the toolbar's is reused
    QColor quickTop, quickBottom;
    QColor hoverFill, hoverBorder, pressedFill, pressedBorder;
    // Icons
    QColor ink, accent, good, bad, warm, paper;
    // Status bars
    QColor barTop, barBottom, panelFill, panelBorder, barText, grip;
    // Lists
    QColor listBg, listText, selBg, selText, listHeader;
    QColor logCommand, logSuccess, logError, logStatus, logMessage, logFatal, logOther;
    // Dialogs, settings pages, site manager
    QColor dialogBg, dialogText, dialogAccent;
    QColor yesFill, yesBorder, noFill, noBorder;
};

const Design& DefaultDesign();
const Design& DarkDesign();

}  // namespace skingen
