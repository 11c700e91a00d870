/*
 * Builds the skinned modal boxes: a yes/no question, a certificate question, a text input, a
 * message, and the choice for a file that already exists. Each constructor builds its widgets
 * inside a BoxBody through MakeBox and then calls applySkin. ask, show and report set caption,
 * hint and message, then call applySkin again, because FitBox fixes the window size from the
 * current texts. applySkin styles message, edits and buttons from the theme, picks mnemonics, and
 * hands FitBox the width the button row needs. The answer is the done() code returned by
 * execModal, or for InputBox the result of an InputBoxKeys that lives only while ask runs.
 */
#include "skins/widgets/Boxes.h"

#include "engine/InputBoxKeys.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace skins {

namespace {

// Margins and gaps of the box content, in pixels. ButtonGap is also used by RowWidth, so the
// measured row matches what ButtonRow lays out.
constexpr int BoxMarginX = 18, BoxMarginTop = 16, BoxMarginBottom = 14, BoxSpacing = 14, ButtonGap = 10;
constexpr int MaxChromeWidth = 640;

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// The widest the content must be for the header caption and the bottom-bar hint
// to show in full next to the chrome.
int ChromeNeeds(const SkinnedDialog& dialog)
{
    const SkinValues& v = dialog.theme().values();
    const HeaderValues& h = v.header;
    // The border widths are subtracted at the end because the result is a content width, not a
    // window width.
    const int chromeSides = dialog.leftBorderWidth() + dialog.rightBorderWidth();
    int buttonRoom = 0;
    // The room the header buttons take depends on their alignment. For right alignment it is x
    // negated, for left alignment it is x plus the buttons' width, and a centred close button
    // takes none.
    switch (h.buttonClose.align) {
    case Alignment::Right:
        buttonRoom = -h.buttonClose.x;
        break;
    case Alignment::Left:
        buttonRoom = h.buttonClose.x + h.buttonsWidth;
        break;
    case Alignment::Center:
        break;
    }
    const QFontMetrics header(dialog.theme().font(h.font, SkinTheme::FontUnit::Points));
    // Caption advance, plus the button room (never negative) and 8 pixels on each side, plus the
    // caption's offset. For example, a 200-pixel caption, buttonRoom 40 and captionX 5 give 200 +
    // 96 + 5 = 301.
    int need = header.horizontalAdvance(dialog.caption()) + 2 * (std::max(0, buttonRoom) + 8)
               + std::abs(h.captionX);
    const QFontMetrics bar(dialog.theme().font(v.simpleStatusBar.font, SkinTheme::FontUnit::Pixels));
    const QString hint = dialog.hint(dialog.barField());
    // The hint needs its advance with textX on both sides plus 4 pixels; the larger of the two
    // needs wins.
    if (!hint.isEmpty())
        need = std::max(need, 2 * std::max(0, v.simpleStatusBar.textX) + bar.horizontalAdvance(hint) + 4);
    // A caption or hint longer than this is shortened rather than stretching
    // the box across the screen.
    return std::min(need, MaxChromeWidth) - chromeSides;
}

QHBoxLayout* ButtonRow(const QList<QWidget*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ButtonGap);
    // The stretches on both sides centre the buttons in the row.
    row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

int RowWidth(const QList<QWidget*>& buttons)
{
    int w = 0, shown = 0;
    for (QWidget* b : buttons)
        if (!b->isHidden()) {
            w += b->sizeHint().width();
            ++shown;
        }
    // Hidden buttons add neither width nor a gap. For example, shown buttons of 90 and 110 give 90
    // + 110 + 10 = 210.
    return w + std::max(0, shown - 1) * ButtonGap;
}

// The box's inside: background, layout with margins.
BoxBody* MakeBox(SkinnedDialog& dialog, QVBoxLayout*& content)
{
    // The outer layout only fills the dialog's body with the BoxBody. The margins and spacing
    // belong to the inner layout, which is handed back through content.
    auto* outer = new QVBoxLayout(dialog.body());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new BoxBody(dialog.theme(), dialog.body());
    outer->addWidget(box);
    content = new QVBoxLayout(box);
    content->setContentsMargins(BoxMarginX, BoxMarginTop, BoxMarginX, BoxMarginBottom);
    content->setSpacing(BoxSpacing);
    return box;
}

WrappedText* MakeMessage(QWidget* parent)
{
    auto* text = new WrappedText(parent);
    text->setObjectName(QStringLiteral("messageText"));
    return text;
}

void StyleMessage(WrappedText& text, const SkinTheme& theme)
{
    text.setTextFont(theme.font(theme.values().menu.font, SkinTheme::FontUnit::Pixels));
    text.setColor(SkinTheme::color(theme.values().dialogs.text));
}

void StyleEdit(QLineEdit& edit, const SkinTheme& theme)
{
    QPalette pal = edit.palette();
    pal.setColor(QPalette::Base, SkinTheme::color(theme.values().dialogs.textBackground));
    pal.setColor(QPalette::Text, SkinTheme::color(theme.values().dialogs.text));
    edit.setPalette(pal);
    edit.setFont(theme.font(theme.values().menu.font, SkinTheme::FontUnit::Pixels));
}

// Sizes the window so the message wraps at a readable width and everything
// else (buttons, caption, hint, extra rows) shows in full.
void FitBox(SkinnedDialog& dialog, BoxBody* box, WrappedText* message, int contentWidth)
{
    // The content takes the widest of three values: the caller's minimum, the message's unwrapped
    // width capped at BoxTextWidth, and what caption and hint need. For example, contentWidth 210,
    // a message of 600 (capped to 440) and chrome 301 give 440.
    int width = std::max({contentWidth, std::min(message->naturalWidth(), BoxTextWidth), ChromeNeeds(dialog)});
    // Fixing the message at this width and its wrapped height keeps the layout from giving it
    // another width, so the reserved height matches the wrapping drawn.
    message->setFixedSize(width, message->heightForWidth(width));
    // activate() applies the new fixed sizes, so the sizeHint and minimumSize read below include
    // them.
    box->layout()->activate();
    const QSize body = box->layout()->sizeHint().expandedTo(box->layout()->minimumSize());
    // The dialog turns the body size into a window size, and the window is fixed at that size.
    const QSize window = dialog.windowSizeForBody(body);
    dialog.setFixedSize(window);
}

}  // namespace

// ---- yes/no ----

YesNoBox::YesNoBox(SkinTheme& theme, QWidget* parent) : SkinnedDialog(4, theme, parent)
{
    setObjectName(QStringLiteral("yesNoBox"));
    QVBoxLayout* content = nullptr;
    box_ = MakeBox(*this, content);
    message_ = MakeMessage(box_);
    yes_ = new TMyBtn(box_);
    yes_->setObjectName(QStringLiteral("yesButton"));
    no_ = new TMyBtn(box_);
    no_->setObjectName(QStringLiteral("noButton"));
    content->addWidget(message_);
    content->addLayout(ButtonRow({yes_, no_}));
    // Yes ends with DialogResult::Yes. No goes through reject(), which ends with DialogResult::No,
    // so it answers the same as any other rejection of the box.
    connect(yes_, &TMyBtn::clicked, this, [this] { done(static_cast<int>(engine::DialogResult::Yes)); });
    connect(no_, &TMyBtn::clicked, this, [this] { reject(); });
    // Styled and sized once at construction; ask repeats this after the texts change.
    applySkin();
}

void YesNoBox::applySkin()
{
    // The base dialog's skin goes first, then the box's own widgets, then mnemonics. FitBox comes
    // last because it measures the styled captions.
    SkinnedDialog::applySkin();
    StyleMessage(*message_, theme());
    StyleBoxButton(*yes_, theme(), true, theme().text(TextYes));
    StyleBoxButton(*no_, theme(), false, theme().text(TextNo));
    AssignMnemonics({yes_, no_});
    FitBox(*this, box_, message_, RowWidth({yes_, no_}));
}

engine::DialogResult YesNoBox::ask(const engine::DialogStrings& d)
{
    setCaption(theme().decode(d.caption));
    SetHint(barField(), theme().decode(d.hint), false);
    message_->setText(NormalizeLineBreaks(theme().decode(d.message)));
    // applySkin runs after the texts are set, so FitBox measures this message, caption and hint.
    applySkin();
    setInitialFocus(yes_);
    // execModal returns the code passed to done(), which is read back as a DialogResult.
    return static_cast<engine::DialogResult>(execModal());
}

void YesNoBox::reject() { done(static_cast<int>(engine::DialogResult::No)); }

void YesNoBox::keyPressEvent(QKeyEvent* event)
{
    // An Enter that reaches the dialog itself answers Yes; other keys go to the base dialog.
    if (isEnter(event)) {
        done(static_cast<int>(engine::DialogResult::Yes));
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

// ---- certificate box ----

namespace {

// Language texts of the certificate box (the encrypted-connection range).
constexpr int TextCertificateCaption = 4009;
constexpr int TextCertificateReason = 4011;
constexpr int TextCertificateFingerprint = 4012;
constexpr int TextCertificateSubject = 4013;
constexpr int TextCertificateIssuer = 4014;
constexpr int TextCertificateValidity = 4015;
constexpr int TextTrustOnce = 4016;
constexpr int TextTrustAlways = 4017;
constexpr int TextCertificateCancel = 4018;

}  // namespace

CertificateBox::CertificateBox(SkinTheme& theme, QWidget* parent) : SkinnedDialog(4, theme, parent)
{
    setObjectName(QStringLiteral("certificateBox"));
    QVBoxLayout* content = nullptr;
    box_ = MakeBox(*this, content);
    message_ = MakeMessage(box_);
    once_ = new TMyBtn(box_);
    once_->setObjectName(QStringLiteral("trustOnceButton"));
    always_ = new TMyBtn(box_);
    always_->setObjectName(QStringLiteral("trustAlwaysButton"));
    cancel_ = new TMyBtn(box_);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    content->addWidget(message_);
    content->addLayout(ButtonRow({once_, always_, cancel_}));
    // The two trust buttons end with their CertificateAnswer values. Cancel goes through reject(),
    // which ends with CertificateAnswer::Cancel.
    connect(once_, &TMyBtn::clicked, this, [this] { done(static_cast<int>(engine::CertificateAnswer::TrustOnce)); });
    connect(always_, &TMyBtn::clicked, this,
            [this] { done(static_cast<int>(engine::CertificateAnswer::TrustAlways)); });
    connect(cancel_, &TMyBtn::clicked, this, [this] { reject(); });
    applySkin();
}

void CertificateBox::applySkin()
{
    SkinnedDialog::applySkin();
    StyleMessage(*message_, theme());
    StyleBoxButton(*once_, theme(), false, theme().text(TextTrustOnce));
    StyleBoxButton(*always_, theme(), false, theme().text(TextTrustAlways));
    StyleBoxButton(*cancel_, theme(), true, theme().text(TextCertificateCancel));
    // A fingerprint is long: room for it on one line where the screen allows.
    FitBox(*this, box_, message_, std::max(RowWidth({once_, always_, cancel_}), 520));
}

std::string CertificateBox::Describe(const engine::CertificateQuestion& q, const std::function<std::string(int)>& text)
{
    // A host that contains ':' is put in brackets before the port. For example, "::1" with port
    // 443 gives "[::1]:443", while "host" gives "host:443".
    const std::string where = q.host.find(':') != std::string::npos
                                  ? "[" + q.host + "]:" + std::to_string(q.port)
                                  : q.host + ":" + std::to_string(q.port);
    // One line per field, each label taken through the text callback; validity shows as notBefore,
    // " - ", notAfter.
    return where + "\n" + text(TextCertificateReason) + ": " + q.reason + "\n" + text(TextCertificateFingerprint) +
           ": " + q.fingerprint + "\n" + text(TextCertificateSubject) + ": " + q.subject + "\n" +
           text(TextCertificateIssuer) + ": " + q.issuer + "\n" + text(TextCertificateValidity) + ": " +
           q.notBefore + " - " + q.notAfter;
}

engine::CertificateAnswer CertificateBox::ask(const engine::CertificateQuestion& q)
{
    setCaption(theme().text(TextCertificateCaption));
    SetHint(barField(), QString(), false);
    // Describe takes its texts through a callback returning std::string, so the theme's QString
    // texts are converted for it and the result is converted back.
    const std::string lines = Describe(q, [this](int n) { return theme().text(n).toStdString(); });
    message_->setText(QString::fromStdString(lines));
    applySkin();
    setFocus();
    return static_cast<engine::CertificateAnswer>(execModal());
}

void CertificateBox::reject() { done(static_cast<int>(engine::CertificateAnswer::Cancel)); }

// ---- input box ----

InputBox::InputBox(SkinTheme& theme, QWidget* parent) : SkinnedDialog(3, theme, parent)
{
    setObjectName(QStringLiteral("inputBox"));
    QVBoxLayout* content = nullptr;
    box_ = MakeBox(*this, content);
    message_ = MakeMessage(box_);
    edit_ = new QLineEdit(box_);
    edit_->setObjectName(QStringLiteral("inputEdit"));
    // The filter catches Enter and Escape in the line edit before QLineEdit handles them (see
    // eventFilter).
    edit_->installEventFilter(this);
    ok_ = new TMyBtn(box_);
    ok_->setObjectName(QStringLiteral("okButton"));
    cancel_ = new TMyBtn(box_);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Half spacing keeps message and edit close; the extra spacing added after the edit gives the
    // buttons more room above them.
    content->setSpacing(BoxSpacing / 2);
    content->addWidget(message_);
    content->addWidget(edit_);
    content->addSpacing(BoxSpacing / 2);
    content->addLayout(ButtonRow({ok_, cancel_}));
    connect(ok_, &TMyBtn::clicked, this, &InputBox::pressOk);
    connect(cancel_, &TMyBtn::clicked, this, [this] { reject(); });
    applySkin();
}

void InputBox::applySkin()
{
    SkinnedDialog::applySkin();
    StyleMessage(*message_, theme());
    StyleEdit(*edit_, theme());
    StyleBoxButton(*ok_, theme(), true, theme().text(TextOk));
    StyleBoxButton(*cancel_, theme(), false, theme().text(TextCancel));
    AssignMnemonics({ok_, cancel_});
    // Room for a path or a command line.
    FitBox(*this, box_, message_, std::max(RowWidth({ok_, cancel_}), 320));
}

engine::DialogResult InputBox::ask(engine::DialogStrings& d)
{
    // keys lives in this call's frame, and keys_ points at it only while the box is open. keys_ is
    // cleared before returning, and the handlers do nothing while it is null.
    engine::InputBoxKeys keys(d);
    keys_ = &keys;
    setCaption(theme().decode(d.caption));
    SetHint(barField(), theme().decode(d.hint), false);
    message_->setText(NormalizeLineBreaks(theme().decode(d.message)));
    edit_->setText(theme().decode(d.input));
    edit_->selectAll();
    applySkin();
    setInitialFocus(edit_);
    // The code execModal returns is not used. The answer is whatever the InputBoxKeys decided, or
    // Cancel when it decided nothing.
    execModal();
    keys_ = nullptr;
    return keys.result().value_or(engine::DialogResult::Cancel);
}

void InputBox::showEvent(QShowEvent* event)
{
    SkinnedDialog::showEvent(event);
    // The caller's text is shown selected, so typing replaces it. The line
    // edit drops its selection once more while the window comes up, so select
    // again after the events the showing posted.
    if (keys_) {
        edit_->selectAll();
        edit_->setFocus();
        QMetaObject::invokeMethod(edit_, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
}

void InputBox::pressOk()
{
    if (!keys_)
        return;
    // The edited text goes back in the theme's encoding before the keys object judges it. The box
    // closes only if that sets a result; otherwise it stays open.
    keys_->setEdit(theme().encode(edit_->text()));
    keys_->pressOk();
    if (keys_->result())
        done(static_cast<int>(*keys_->result()));
}

void InputBox::pressEnter()
{
    if (!keys_)
        return;
    keys_->setEdit(theme().encode(edit_->text()));
    // Enter has its own call on the keys object; as with OK, the box stays open unless a result is
    // set.
    keys_->pressEnter();
    if (keys_->result())
        done(static_cast<int>(*keys_->result()));
}

void InputBox::reject()
{
    // The keys object is told of the cancel before the box closes with Cancel. Outside ask, with
    // keys_ null, the box just closes.
    if (keys_)
        keys_->pressCancel();
    done(static_cast<int>(engine::DialogResult::Cancel));
}

bool InputBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps Enter and Escape from reaching the line edit.
        if (isEnter(key)) {
            pressEnter();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void InputBox::keyPressEvent(QKeyEvent* event)
{
    // An Enter that reaches the dialog itself takes the same route as Enter in the line edit.
    if (isEnter(event)) {
        pressEnter();
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

// ---- message window ----

MessageWindow::MessageWindow(SkinTheme& theme, QWidget* parent) : SkinnedDialog(11, theme, parent)
{
    setObjectName(QStringLiteral("messageWindow"));
    QVBoxLayout* content = nullptr;
    box_ = MakeBox(*this, content);
    message_ = MakeMessage(box_);
    ok_ = new TMyBtn(box_);
    ok_->setObjectName(QStringLiteral("okButton"));
    content->addWidget(message_);
    content->addLayout(ButtonRow({ok_}));
    // OK ends with 1 and reject with 0; show ignores the code.
    connect(ok_, &TMyBtn::clicked, this, [this] { done(1); });
    applySkin();
}

void MessageWindow::applySkin()
{
    SkinnedDialog::applySkin();
    StyleMessage(*message_, theme());
    StyleBoxButton(*ok_, theme(), true, theme().text(TextOk));
    AssignMnemonics({ok_});
    FitBox(*this, box_, message_, RowWidth({ok_}));
}

void MessageWindow::show(const engine::DialogStrings& d)
{
    setCaption(theme().decode(d.caption));
    SetHint(barField(), theme().decode(d.hint), false);
    message_->setText(NormalizeLineBreaks(theme().decode(d.message)));
    applySkin();
    setInitialFocus(ok_);
    execModal();
}

void MessageWindow::report(const engine::DialogStrings& d)
{
    setCaption(theme().decode(d.caption));
    SetHint(barField(), theme().decode(d.hint), false);
    message_->setText(NormalizeLineBreaks(theme().decode(d.message)));
    applySkin();
    // report shows the window without waiting: it is non-modal, centred and raised, and the call
    // returns at once.
    setWindowModality(Qt::NonModal);
    placeCentred();
    show();
    raise();
}

void MessageWindow::reject() { done(0); }

void MessageWindow::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        done(1);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

// ---- resume dialog ----

QString ResumeBox::FilesText(const engine::ResumeQuestion& q) const
{
    // The side's text has "%s" replaced by the size. The decoded date follows after a comma when
    // it is given, so "Local %s" with size 1024 and no date gives "Local 1024".
    auto side = [this](int number, std::int64_t size, const std::string& date) {
        QString line = theme().text(number);
        line.replace(QStringLiteral("%s"), QString::number(size));
        return date.empty() ? line : line + QStringLiteral(", ") + theme().decode(date);
    };
    return side(TextResumeLocalFile, q.localSize, q.localDate) + QLatin1Char('\n') +
           side(TextResumeRemoteFile, q.remoteSize, q.remoteDate);
}

ResumeBox::ResumeBox(SkinTheme& theme, QWidget* parent) : SkinnedDialog(2, theme, parent)
{
    setObjectName(QStringLiteral("resumeBox"));
    QVBoxLayout* content = nullptr;
    box_ = MakeBox(*this, content);
    message_ = MakeMessage(box_);
    auto button = [this](const char* name) {
        auto* b = new TMyBtn(box_);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    resume_ = button("resumeButton");
    rename_ = button("renameButton");
    overwrite_ = button("overwriteButton");
    skip_ = button("skipButton");
    cancel_ = button("cancelButton");
    applyToAll_ = new QCheckBox(box_);
    applyToAll_->setObjectName(QStringLiteral("applyToAll"));
    nameEdit_ = new QLineEdit(box_);
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    // Enter and Escape in the name field are caught by eventFilter.
    nameEdit_->installEventFilter(this);
    details_ = MakeMessage(box_);
    details_->setObjectName(QStringLiteral("filesText"));
    content->addWidget(message_);
    content->addWidget(details_);
    content->addWidget(nameEdit_);
    // Only as wide as box and label: a click beside the label does not tick it.
    content->addWidget(applyToAll_, 0, Qt::AlignLeft);
    content->addLayout(ButtonRow({resume_, rename_, overwrite_, skip_, cancel_}));
    // Rename does not end the box. It switches the box to name entry, which ends through
    // finishRename.
    connect(resume_, &TMyBtn::clicked, this, [this] { choose(engine::efResume); });
    connect(overwrite_, &TMyBtn::clicked, this, [this] { choose(engine::efOverwrite); });
    connect(skip_, &TMyBtn::clicked, this, [this] { choose(engine::efSkip); });
    connect(cancel_, &TMyBtn::clicked, this, [this] { choose(engine::efCancel); });
    connect(rename_, &TMyBtn::clicked, this, &ResumeBox::startRename);
    applySkin();
}

QList<TMyBtn*> ResumeBox::buttons() const { return {resume_, rename_, overwrite_, skip_, cancel_}; }

void ResumeBox::applySkin()
{
    SkinnedDialog::applySkin();
    StyleMessage(*message_, theme());
    StyleEdit(*nameEdit_, theme());
    // Only Cancel wears the cross: the other choices are not a "no".
    StyleBoxButton(*resume_, theme(), BoxButtonLook::Yes, theme().text(TextResume));
    StyleBoxButton(*rename_, theme(), BoxButtonLook::Plain, theme().text(TextRename));
    StyleBoxButton(*overwrite_, theme(), BoxButtonLook::Plain, theme().text(TextOverwrite));
    StyleBoxButton(*skip_, theme(), BoxButtonLook::Plain, theme().text(TextSkip));
    StyleBoxButton(*cancel_, theme(), BoxButtonLook::No, theme().text(TextCancel));
    AssignMnemonics(buttons());
    // The letters the buttons took are gathered so the check box gets a letter none of them uses;
    // they are passed to PickMnemonics joined into one string.
    QStringList taken;
    for (TMyBtn* b : buttons())
        if (b->mnemonicIndex() >= 0)
            taken << b->caption().at(b->mnemonicIndex()).toLower();
    const QString applyText = theme().text(TextApplyToAll);
    // A one-caption list gives exactly one entry. That entry is -1 when no letter is left, and
    // WithMnemonic then leaves the text unmarked.
    applyToAll_->setText(WithMnemonic(applyText, PickMnemonics({applyText}, taken.join(QString())).front()));
    StyleMessage(*details_, theme());
    applyToAll_->setFont(theme().font(theme().values().menu.font, SkinTheme::FontUnit::Pixels));
    QPalette pal = applyToAll_->palette();
    pal.setColor(QPalette::WindowText, SkinTheme::color(theme().values().dialogs.text));
    applyToAll_->setPalette(pal);
    // The box keeps the width of its button row when the row is hidden for a
    // rename, so switching does not make the window jump.
    QList<QWidget*> row;
    for (TMyBtn* b : buttons())
        row << b;
    // Unlike RowWidth, hidden buttons are counted too. For example, five buttons of 90 give 450 +
    // 4 * 10 = 490.
    int rowWidth = 0;
    for (QWidget* b : row)
        rowWidth += b->sizeHint().width();
    rowWidth += (row.size() - 1) * ButtonGap;
    // The file details wrap at the row width or 320, whichever is larger, and take no height while
    // hidden for a rename.
    const int detailsWidth = std::max(rowWidth, 320);
    details_->setFixedSize(detailsWidth, details_->isHidden() ? 0 : details_->heightForWidth(detailsWidth));
    // The check box's own width also counts, so its label shows in full.
    FitBox(*this, box_, message_, std::max({rowWidth, applyToAll_->sizeHint().width(), 320}));
}

engine::ExistingFileAction ResumeBox::ask(engine::ResumeQuestion& q)
{
    question_ = &q;
    renaming_ = false;
    setCaption(theme().decode(q.caption));
    SetHint(barField(), QString(), false);
    message_->setText(NormalizeLineBreaks(theme().decode(q.message)));
    details_->setText(FilesText(q));
    // Everything a previous rename hid is shown again, and the name field is emptied and hidden.
    details_->show();
    for (TMyBtn* b : buttons())
        b->show();
    // Resume is enabled only when the question allows it; otherwise the initial focus goes to
    // Skip.
    resume_->setEnabled(q.resumePossible);
    applyToAll_->show();
    applyToAll_->setChecked(false);
    nameEdit_->hide();
    nameEdit_->clear();
    // applyToAll starts false and is set only by choose or finishRename.
    q.applyToAll = false;
    applySkin();
    // Enter takes the button with the focus: Resume where it can, else the
    // harmless Skip.
    setInitialFocus(q.resumePossible ? resume_ : skip_);
    const int action = execModal();
    // question_ is cleared, so handlers that still run afterwards do nothing.
    question_ = nullptr;
    // The box ends only through choose() and the rename, which end it with an action.
    return action >= engine::efResume && action <= engine::efSkip ? static_cast<engine::ExistingFileAction>(action)
                                                                  : engine::efCancel;
}

void ResumeBox::choose(engine::ExistingFileAction action)
{
    // Cancel is never remembered: it ends this item only.
    if (question_)
        question_->applyToAll = applyToAll_->isChecked() && action != engine::efCancel;
    // The action's enum value is the done() code that ask turns back into an action.
    done(action);
}

void ResumeBox::startRename()
{
    if (!question_)
        return;
    // renaming_ makes keyPressEvent send Enter to finishRename.
    renaming_ = true;
    for (TMyBtn* b : buttons())
        b->hide();
    applyToAll_->hide();
    details_->hide();
    // The name field starts with the current file name, decoded from the question's encoding.
    const QString name = theme().decode(question_->fileName);
    message_->setText(theme().text(TextResumeTransfer) + QStringLiteral(" \"") + name + QStringLiteral("\" ")
                      + theme().text(TextResumeUnderNewName));
    SetHint(barField(), theme().text(TextResumeRenameHint), true);
    nameEdit_->setText(name);
    nameEdit_->show();
    // applySkin refits the box: the hidden details take no height, and the button row keeps its
    // width.
    applySkin();
    nameEdit_->selectAll();
    nameEdit_->setFocus();
}

void ResumeBox::finishRename()
{
    // An empty name is ignored, and the box stays in name entry.
    if (!question_ || nameEdit_->text().isEmpty())
        return;
    question_->fileName = theme().encode(nameEdit_->text());
    // A new name applies to this file only, so applyToAll is cleared.
    question_->applyToAll = false;
    done(engine::efRename);
}

// A rejection ends as Cancel through choose, which never remembers a Cancel for the other files.
void ResumeBox::reject() { choose(engine::efCancel); }

bool ResumeBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameEdit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            finishRename();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void ResumeBox::keyPressEvent(QKeyEvent* event)
{
    // In name entry, an Enter that reaches the dialog confirms the name even when the field does
    // not have the focus.
    if (renaming_ && isEnter(event)) {
        finishRename();
        return;
    }
    // Enter where no button has the keyboard (the box): the default button.
    if (isEnter(event) && question_) {
        choose(question_->resumePossible ? engine::efResume : engine::efSkip);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

}  // namespace skins
