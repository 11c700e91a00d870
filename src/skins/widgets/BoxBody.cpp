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
    if (paragraph.isEmpty())
        return fm.height();
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (p)
        layout.draw(p, QPointF(0, top));
    return y;
}

}  // namespace

WrappedText::WrappedText(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text)
{
    text_ = text;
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
    return static_cast<int>(std::ceil(widest)) + 1;
}

int WrappedText::heightForWidth(int width) const
{
    qreal h = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        h += layoutParagraph(paragraph, font_, width, nullptr, 0);
    return static_cast<int>(std::ceil(h));
}

QSize WrappedText::sizeHint() const
{
    const int w = std::min(naturalWidth(), BoxTextWidth);
    return QSize(w, heightForWidth(w));
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font_);
    qreal top = 0;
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
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void StyleBoxButton(TMyBtn& button, const SkinTheme& theme, bool yesLook, const QString& caption)
{
    const SkinValues& v = theme.values();
    button.setBlendColor(v.transparentColor);
    button.setImage(theme.bitmap(yesLook ? "ButtonYes.bmp" : "ButtonNo.bmp"));
    QFont font = theme.font(v.menu.font, SkinTheme::FontUnit::Pixels);
    button.setTextFont(font);
    const QColor text = SkinTheme::color(v.dialogs.text);
    QColor grayed = text;
    grayed.setAlpha(120);
    button.setTextColors(text, text, text, grayed);
    // The plates carry a mark in a square at their left; the caption is centred
    // in what remains.
    const int h = button.image().isNull() ? 0 : button.image().height();
    button.setHorizontalAlign(TMyBtn::HAlign::Center, h > 0 ? (h - 4) / 2 : 0);
    button.setVerticalAlign(TMyBtn::VAlign::Center, 0);
    button.setGrowToCaption(true);
    button.setCaption(caption);
}

}  // namespace skins
