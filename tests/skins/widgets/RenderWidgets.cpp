// Draws every skinned widget in both shipped skins and both languages into
// PNG files, for a person to look at:
//   kiv_skin_render <output folder>
#include "skins/widgets/Boxes.h"
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/SkinnedWindow.h"
#include "skins/widgets/TMyBtn.h"

#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QVBoxLayout>
#include <cstdio>

using namespace skins;

namespace {

// Grabs whatever the widget currently shows and writes it as an image. QImage::save picks the
// format from the file suffix. A failed write only prints a line to stderr, so the remaining shots
// are still produced.
void Save(QWidget& w, const QString& path)
{
    const QImage img = w.grab().toImage();
    if (!img.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Builds the main window and each kind of box in one skin and one language, then saves one PNG per
// view under a shared prefix. For example, skin "Dark" with "german.dll" takes the name part
// before the first dot and gives the prefix "<out>/Dark-german-".
void RenderAll(const char* skinName, const char* languageFile, const QString& out)
{
    widgettest::LoadedSkin skin(skinName, languageFile);
    SkinTheme& theme = skin.theme();
    const QString prefix = out + QStringLiteral("/%1-%2-").arg(skinName, QString(languageFile).section('.', 0, 0));
    // Looks up the theme's numbered texts, so menu titles and hints come from the loaded language.
    auto text = [&](int n) { return theme.text(n); };

    SkinnedWindow main(0, theme);
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto* menuBar = new SkinMenuBar(theme);
    QList<QMenu*> menus;
    // Each menu is titled with text n, marked with '&', and holds one action with text n + 1. The
    // menus are parented to the main window, so they are deleted with it.
    for (int n : {200, 210, 230, 240, 250}) {
        auto* m = new QMenu(QLatin1Char('&') + text(n), &main);
        m->addAction(text(n + 1));
        menus << m;
    }
    menuBar->setMenus(menus);
    topLayout->addWidget(menuBar);
    auto* toolBar = new SkinToolBar(theme);
    // Disables one toolbar button so that the shot also shows the disabled look.
    toolBar->button(ToolButton::Abort)->setEnabled(false);
    topLayout->addWidget(toolBar);
    main.setTopArea(top);
    // autoFillBackground is needed for the palette's Window colour to be painted. Without it, the
    // body would not show the directory list's background colour.
    main.body()->setAutoFillBackground(true);
    QPalette pal = main.body()->palette();
    pal.setColor(QPalette::Window, SkinTheme::color(skin.values().dirList.background));
    main.body()->setPalette(pal);
    main.setCaption(QStringLiteral("KivFTP 1.0"));
    main.SetHint(0, QStringLiteral("1 234 567 ") + text(413), false);
    main.SetHint(1, QStringLiteral("00:01:05"), false);
    main.SetHint(2, QStringLiteral("00:00:12"), false);
    main.SetHint(3, QStringLiteral("312.5 ") + text(402), false);
    main.SetHint(4, text(308) + QStringLiteral(" archive-2024-final.tar.gz"), true);
    main.resize(860, 420);
    widgettest::Render(main);
    Save(main, prefix + QStringLiteral("main.png"));

    engine::DialogStrings d;
    d.caption = skin.language().GetText(368);
    d.hint = "Hint text in the bar";
    d.message = "Do you really want to delete the 3 selected files from the server? This cannot be undone.";
    YesNoBox yesNo(theme);
    // Each ask gets its own hook, set just before the call. The hook saves the box while it is up
    // and ends it with done, so ask returns without any user input.
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        Save(box, prefix + QStringLiteral("yesno.png"));
        box.done(1);
    });
    yesNo.ask(d);
    // Puts a 90-character run without spaces into the message, so the yes/no box has to lay out a
    // word that cannot break at a space.
    d.message = "/home/user/downloads/" + std::string(90, 'x') + "/a very long name indeed.tar.gz could not be "
                "opened for writing: permission denied. Retry?";
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        Save(box, prefix + QStringLiteral("yesno-long.png"));
        box.done(1);
    });
    yesNo.ask(d);

    InputBox input(theme);
    d.message = "New folder name:";
    d.input = "incoming";
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        Save(box, prefix + QStringLiteral("input.png"));
        box.done(2);
    });
    input.ask(d);

    MessageWindow message(theme);
    // The lines of this message are separated by a "\n\r" pair, the same pair the resume
    // question's message uses below.
    d.message = "Cannot find\n\r/opt/kivftp/Skins/Blue/ToolsConnect.bmp";
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        Save(box, prefix + QStringLiteral("message.png"));
        box.done(1);
    });
    message.show(d);

    ResumeBox resume(theme);
    engine::ResumeQuestion q;
    q.caption = skin.language().GetText(368);
    q.fileName = "holiday-photos-2023.zip";
    q.message = skin.language().GetText(553) + " \n\r" + q.fileName + "?";
    q.resumePossible = true;
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        Save(box, prefix + QStringLiteral("resume.png"));
        // Gives the rename button focus and emits its clicked signal through the meta-object
        // system. processEvents then lets the changed box repaint before the second shot is taken.
        box.findChild<QWidget*>(QStringLiteral("renameButton"))->setFocus();
        QMetaObject::invokeMethod(box.findChild<QObject*>(QStringLiteral("renameButton")), "clicked");
        QApplication::processEvents();
        Save(box, prefix + QStringLiteral("resume-rename.png"));
        box.done(4);
    });
    resume.ask(q);
}

}  // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when the caller has not chosen one. This must
    // happen before QApplication is constructed, because the platform is picked in its
    // constructor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument names the output folder, with "skin-shots" as the default. mkpath creates
    // any missing parents and also succeeds when the folder already exists.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("skin-shots");
    QDir().mkpath(out);
    // Two skins times two languages gives four runs of seven shots each, 28 files in all.
    for (const char* skinName : {"Default", "Dark"})
        for (const char* language : {"english.dll", "german.dll"})
            RenderAll(skinName, language, out);
    return 0;
}
