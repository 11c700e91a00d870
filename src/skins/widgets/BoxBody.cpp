/*
 * Lays out and paints the boxes' message text and background, and styles and labels their buttons.
 * WrappedText splits its text at '\n' and runs each paragraph through layoutParagraph, so
 * heightForWidth measures with the same wrapping that paintEvent draws. setText and setTextFont
 * call updateGeometry so layouts ask for the new height. BoxBody tiles the skin's
 * YesNoBackground.bmp, or fills with the dialog text background when that bitmap is null.
 * StyleBoxButton picks one of three plates, with PlainPlate deriving the markless one from the yes
 * plate, while PickMnemonics, AssignMnemonics and WithMnemonic choose distinct Alt letters across
 * a row of captions.
 */
#include "skins/widgets/BoxBody.h"

#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace skins {

namespace {

// Lays one paragraph out into `width`; returns its height. Draws it when a
// painter is given.
qreal layoutParagraph(const QString& paragraph, const QFont& font, int width, QPainter* p, qreal top)
{
    const QFontMetricsF fm(font);
    // An empty paragraph still takes one line of font height, so a blank line between two "\n"
    // keeps its space both when measuring and when painting.
    if (paragraph.isEmpty())
        return fm.height();
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // A word with no break opportunity, such as a long path, is cut anywhere rather than running
    // past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Clamped to at least 1, so a widget that has zero width still gets a positive line width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        // Lines stack at their own heights, and y ends as the paragraph's total height. That
        // height is returned both when measuring (p null) and when drawing.
        y += line.height();
    }
    layout.endLayout();
    // top is where this paragraph starts in the widget; the caller sums the returned heights to
    // get it.
    if (p)
        layout.draw(p, QPointF(0, top));
    return y;
}

}  // namespace

WrappedText::WrappedText(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the enclosing layout ask heightForWidth, so wrapped lines get the
    // height they need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text)
{
    text_ = text;
    // Text and font change the measured size, so the layout is told to measure again; a colour
    // change (setColor) only needs a repaint.
    updateGeometry();
    update();
}

void WrappedText::setTextFont(const QFont& font)
{
    font_ = font;
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

int WrappedText::naturalWidth() const
{
    const QFontMetricsF fm(font_);
    qreal widest = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(paragraph));
    // Rounded up and one pixel added, so the width never falls short of the unwrapped text. For
    // example, a widest advance of 212.3 gives 214.
    return static_cast<int>(std::ceil(widest)) + 1;
}

int WrappedText::heightForWidth(int width) const
{
    qreal h = 0;
    // Uses the same split and layout as paintEvent, so the height measured here matches what is
    // drawn at that width.
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        h += layoutParagraph(paragraph, font_, width, nullptr, 0);
    return static_cast<int>(std::ceil(h));
}

QSize WrappedText::sizeHint() const
{
    // Short messages take their natural width, and longer ones are capped at BoxTextWidth (440)
    // and wrap. For example, a natural width of 600 gives w 440 and the height of the text wrapped
    // at 440.
    const int w = std::min(naturalWidth(), BoxTextWidth);
    return QSize(w, heightForWidth(w));
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font_);
    qreal top = 0;
    // Each paragraph is drawn at the running top, which advances by the height that paragraph
    // returned.
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        top += layoutParagraph(paragraph, font_, width(), &p, top);
}

BoxBody::BoxBody(SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    setObjectName(QStringLiteral("boxBody"));
}

void BoxBody::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage background = theme_.bitmap("YesNoBackground.bmp");
    // Without the skin bitmap the box is a flat fill in the dialogs' text background colour.
    if (background.isNull()) {
        p.fillRect(rect(), SkinTheme::color(theme_.values().dialogs.textBackground));
        return;
    }
    // A box grown past the picture repeats it rather than stretching it.
    for (int y = 0; y < height(); y += background.height())
        for (int x = 0; x < width(); x += background.width())
            p.drawImage(x, y, background);
}

QString NormalizeLineBreaks(QString text)
{
    // The two-character pairs are replaced before the lone '\r'; otherwise "\r\n" would become two
    // line breaks. For example, "a\n\rb\r\nc\rd" becomes "a\nb\nc\nd".
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

// The yes plate with its mark painted over by the plate's own middle, in each
// of the four frames.
QImage PlainPlate(const QImage& yes)
{
    // An image narrower than four pixels cannot hold four frames and is returned as given.
    if (yes.isNull() || yes.width() < 4)
        return yes;
    // Works on an RGB32 copy, so pixel() and setPixel() deal in plain colours while the theme's
    // image stays as it is.
    QImage plain = yes.convertToFormat(QImage::Format_RGB32);
    // The image holds four frames side by side, and the mark is treated as a square of the plate's
    // height, at most half a frame, at each frame's left. For example, a 400x30 image gives
    // frameWidth 100, mark 30 and middle 65.
    const int frameWidth = plain.width() / 4, h = plain.height();
    const int mark = std::min(h, frameWidth / 2);
    const int middle = frameWidth / 2 + mark / 2;
    for (int frame = 0; frame < 4; ++frame) {
        const int left = frame * frameWidth;
        for (int y = 0; y < h; ++y) {
            // Each row is refilled with the colour found at that row's middle column, so the fill
            // follows the plate's colour row by row.
            const QRgb fill = plain.pixel(left + std::min(middle, frameWidth - 1), y);
            // The plate's outline (two pixels) stays.
            for (int x = left + 2; x < left + mark; ++x)
                if (y >= 2 && y < h - 2)
                    plain.setPixel(x, y, fill);
        }
    }
    return plain;
}

}  // namespace

void StyleBoxButton(TMyBtn& button, const SkinTheme& theme, bool yesLook, const QString& caption)
{
    // The bool form maps true to the Yes plate and false to the No plate.
    StyleBoxButton(button, theme, yesLook ? BoxButtonLook::Yes : BoxButtonLook::No, caption);
}

std::vector<int> PickMnemonics(const QStringList& captions, QString taken)
{
    std::vector<int> picked;
    for (const QString& caption : captions) {
        int chosen = -1;
        // First the letters that start a word, then any letter.
        for (int pass = 0; pass < 2 && chosen < 0; ++pass)
            for (int i = 0; i < caption.size() && chosen < 0; ++i) {
                // Compared in lower case, so 'S' and 's' count as the same letter.
                const QChar c = caption.at(i).toLower();
                // A letter starts a word at the caption's start or after any character that is not
                // a letter or digit.
                const bool wordStart = i == 0 || !caption.at(i - 1).isLetterOrNumber();
                if (c.isLetterOrNumber() && (pass == 1 || wordStart) && !taken.contains(c))
                    chosen = i;
            }
        // The chosen letter joins taken, so later captions avoid it. For example, with "Save" and
        // "Skip", Save gets index 0 ('s'). Skip's word-start 's' is then taken, so pass 1 picks
        // 'k' at index 1.
        if (chosen >= 0)
            taken += caption.at(chosen).toLower();
        // -1 is pushed as well, so the result keeps exactly one entry per caption, in order.
        picked.push_back(chosen);
    }
    return picked;
}

void AssignMnemonics(const QList<TMyBtn*>& buttons)
{
    QStringList captions;
    for (TMyBtn* b : buttons)
        captions << b->caption();
    // picked holds one entry per button, so indexing it by the button's position stays in range.
    const std::vector<int> picked = PickMnemonics(captions);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setMnemonicIndex(picked[static_cast<std::size_t>(i)]);
}

QString WithMnemonic(const QString& caption, int index)
{
    QString marked = caption;
    // Literal '&' characters are doubled first, so Qt shows them rather than taking them as
    // mnemonic marks.
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // An out-of-range index, including the -1 from PickMnemonics, gives the escaped caption with
    // no mnemonic.
    if (index < 0 || index >= caption.size())
        return marked;
    // The index is shifted by one for each '&' doubled before it. For example, "R&D" with index 2
    // becomes "R&&&D".
    return marked.insert(index + static_cast<int>(caption.left(index).count(QLatin1Char('&'))), QLatin1Char('&'));
}

void StyleBoxButton(TMyBtn& button, const SkinTheme& theme, BoxButtonLook look, const QString& caption)
{
    const SkinValues& v = theme.values();
    button.setBlendColor(v.transparentColor);
    button.setKeyboardReachable(true);
    switch (look) {
    case BoxButtonLook::Yes: button.setImage(theme.bitmap("ButtonYes.bmp")); break;
    case BoxButtonLook::No: button.setImage(theme.bitmap("ButtonNo.bmp")); break;
    case BoxButtonLook::Plain: button.setImage(PlainPlate(theme.bitmap("ButtonYes.bmp"))); break;
    }
    QFont font = theme.font(v.menu.font, SkinTheme::FontUnit::Pixels);
    button.setTextFont(font);
    const QColor text = SkinTheme::color(v.dialogs.text);
    QColor grayed = text;
    // Disabled captions use the same colour at alpha 120 of 255.
    grayed.setAlpha(120);
    button.setTextColors(text, text, text, grayed);
    // The plates carry a mark in a square at their left; the caption is centred
    // in what remains.
    const int h = button.image().isNull() ? 0 : button.image().height();
    // The second argument is (h-4)/2 for plates that carry a mark, so a 30-pixel plate gives 13.
    // The Plain plate, whose mark is painted out, gets 0.
    button.setHorizontalAlign(TMyBtn::HAlign::Center, h > 0 && look != BoxButtonLook::Plain ? (h - 4) / 2 : 0);
    button.setVerticalAlign(TMyBtn::VAlign::Center, 0);
    button.setGrowToCaption(true);
    button.setCaption(caption);
}

}  // namespace skins
