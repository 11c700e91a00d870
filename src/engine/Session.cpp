// The session object, its status-bar fields and the task-bar title rule.
#include "engine/Session.h"

#include "platform/AppFolder.h"

#include <QDir>
#include <QTimer>

namespace engine {

// The log's user-name callback reads prefs_ each time it is called, so a changed "User" preference
// reaches later log lines; prefs_ is declared before log_ and is therefore already bound.
Session::Session(EngineFtp& ftp, EngineUi& ui, PreferenceValues& prefs, TextLookup texts)
    : ftp_(ftp),
      ui_(ui),
      prefs_(prefs),
      texts_(std::move(texts)),
      log_(platform::writableFolder() + "session.log", [this] { return prefs_.Text("User"); })
{
    log_.SetUi(&ui_);
    // Every line the log makes visible, and every count of the three transfer tallies, is reported
    // to NoteVisibleLine or NoteTransferEnd, so the front hears of each as it happens.
    log_.SetVisibleLineObserver([this](const std::string& line) { NoteVisibleLine(line); });
    TransfersDone.onCount = [this] { NoteTransferEnd(TransferOutcome::Done); };
    TransfersSkipped.onCount = [this] { NoteTransferEnd(TransferOutcome::Skipped); };
    TransfersFailed.onCount = [this] { NoteTransferEnd(TransferOutcome::Failed); };
    log_.StartNewFile();
    // The local folder starts as the process's working directory.
    g_LocalDir = QDir::currentPath().toStdString();
}

Session::~Session() = default;

std::string Session::GetText(int number) const
{
    // Text 1 is always the program title and is never looked up.
    if (number == 1)
        return ProgramTitle;
    return texts_ ? texts_(number) : PlaceholderText(number);
}

std::string Session::TextWith(int number, std::initializer_list<std::string> values) const
{
    std::string text = GetText(number);
    std::size_t from = 0;
    for (const std::string& value : values) {
        // The search resumes after the inserted value, so a value holding "%s" is not itself
        // replaced: "a %s b %s" with {"%s", "x"} gives "a %s b x". Surplus values are ignored and
        // surplus "%s" stay.
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

std::string Session::gcgs() const
{
    return " gc=" + std::to_string(g_Connected ? 1 : 0) + " gs=" + std::to_string(g_Status);
}

void Session::Trace(TraceId id, TraceFields fields)
{
    // Any gc and gs the caller passed are overwritten with the current state.
    fields.gc = g_Connected ? 1 : 0;
    fields.gs = g_Status;
    LogLine(TraceLine(id, fields));
}

// ---- status bar ----

namespace {
constexpr int TextLinesNotRead = 4302;
}

// The language text that names what g_Status is doing, for the task-bar title.
std::string Session::StateText() const
{
    switch (g_Status) {
    case gsConnecting: case gsUserSent: case gsPassOrSyst: return GetText(300);
    case gsDisconnecting: return GetText(324);
    case gsCwd: case gsLCwd: return GetText(319);
    case gsMkd: return GetText(362);
    case gsDelete: return GetText(363);
    case gsRename: return GetText(314);
    case gsDownload: return GetText(308);
    case gsUpload: return GetText(304);
    case gsUserCommand: return GetText(364);
    default: return GetText(301);
    }
}

void Session::SetStatusField(int index, const std::string& text, bool repaint)
{
    // Indexes outside the eight fields are ignored.
    if (index < 0 || index >= static_cast<int>(statusFields_.size()))
        return;
    statusFields_[static_cast<std::size_t>(index)] = text;
    ui_.StatusFieldChanged(index, text, repaint);
    // Field 4 carries the main status text, so only its changes retitle the task bar, and only
    // while connected.
    if (index == 4 && g_Connected)
        ui_.SetTaskbarTitle(StateText() + " - " + GetText(1));
}

std::string Session::StatusField(int index) const
{
    if (index < 0 || index >= static_cast<int>(statusFields_.size()))
        return {};
    return statusFields_[static_cast<std::size_t>(index)];
}

void Session::SetStatusText(const std::string& text)
{
    // Fields 0 to 3 are cleared without a repaint; only the last call repaints.
    for (int i = 0; i <= 3; ++i)
        SetStatusField(i, "", false);
    SetStatusField(4, text, true);
}

void Session::ClearStatusFields()
{
    for (int i = 0; i <= 3; ++i)
        SetStatusField(i, "", false);
    SetStatusField(4, "", true);
}

// While connected, the idle text also tells how many lines of the listing
// shown could not be read.
void Session::ShowIdleStatus()
{
    std::string text = GetText(g_Connected ? 301 : 302) + "." + SecurityMark();
    // The unread count is added only when it is above zero.
    if (g_Connected && listingUnread_ > 0)
        text += " " + std::to_string(listingUnread_) + " " + GetText(TextLinesNotRead);
    SetStatusText(text);
}

}  // namespace engine
