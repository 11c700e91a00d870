// The step queue, the dispatcher with its table of step names, and the
// keep-alive timer that runs while the queue rests.
#include "engine/Session.h"

#include <QRandomGenerator>
#include <QTimer>

namespace engine {

struct Session::StepEntry {
    const char* name;  // exact name, or keyword + blank for a parameterised step
    bool parameterised;
    // The dispatcher resets g_Status before every handler except these, which
    // judge the operation that has just ended.
    bool keepsStatus;
    void (*run)(Session& s, const std::string& arg);
};

namespace {
constexpr std::size_t MaxStepArgument = 255;

using StepRun = void (*)(Session&, const std::string&);

}  // namespace

// The handler of the index-file steps (GetIndex, CheckIndexDownload), which
// fetch no descriptions: it only takes the step off the queue, so that the
// queue keeps its shape.
void Session::NotBuiltYet(const std::string&) {}

const std::vector<Session::StepEntry>& Session::StepTable()
{
    // Order matters: the first matching row runs.
    static const std::vector<StepEntry> table = {
        {"Connect", false, false, [](Session& s, const std::string&) { s.ftp_connect(); }},
        {"User", false, true, [](Session& s, const std::string&) { s.v_FTPUser(); }},
        {"PASS", false, false, [](Session& s, const std::string&) { s.v_FTPPass(); }},
        {"CheckLogin", false, false, [](Session& s, const std::string&) { s.v_FTPCheckLogin(); }},
        {"FEAT", false, false, [](Session& s, const std::string&) { s.v_FTPFeat(); }},
        {"CheckFeat", false, false, [](Session& s, const std::string&) { s.v_FTPCheckFeat(); }},
        {"SYST", false, false, [](Session& s, const std::string&) { s.v_FTPSyst(); }},
        {"CheckSyst", false, false, [](Session& s, const std::string&) { s.v_FTPCheckSyst(); }},
        {"PWD", false, false, [](Session& s, const std::string&) { s.v_FTPPwd(); }},
        {"PwdComplete", false, false, [](Session& s, const std::string&) { s.v_FTPPWDCOmplete(); }},
        {"TryList", false, false, [](Session& s, const std::string&) { s.v_FTPTryList(); }},
        {"LIST", false, false, [](Session& s, const std::string&) { s.v_FTPList(); }},
        {"LIST2", false, false, [](Session& s, const std::string&) { s.v_FTPList2(); }},
        {"ListComplete", false, false, [](Session& s, const std::string&) { s.v_FTPListComplete(); }},
        {"CWD ", true, false, [](Session& s, const std::string& a) { s.g_CwdTarget = a; s.v_FTPCwd(a); }},
        {"LCWD ", true, false, [](Session& s, const std::string& a) { s.v_FTPLCwd(a); }},
        {"CwdComplete", false, true, [](Session& s, const std::string&) { s.v_FTPCwdComplete(); }},
        {"Download ", true, false, [](Session& s, const std::string& a) { s.v_FTPDownloadAdd(a); }},
        {"DownloadNext", false, true, [](Session& s, const std::string&) { s.v_FTPDownloadnext(); }},
        {"CheckDownload", false, true, [](Session& s, const std::string&) { s.v_FTPCheckDownload(); }},
        {"CheckDownloadSize", false, true, [](Session& s, const std::string&) { s.v_FTPCheckDownloadSize(); }},
        {"UploadNext", false, false, [](Session& s, const std::string&) { s.v_FTPUploadNext(); }},
        {"CheckUpload", false, true, [](Session& s, const std::string&) { s.v_FTPCheckUpload(); }},
        {"CheckUploadSize", false, true, [](Session& s, const std::string&) { s.v_FTPCheckUploadSize(); }},
        {"DeleteNext", false, false, [](Session& s, const std::string&) { s.v_FTPDeleteNext(); }},
        {"CheckDelete", false, false, [](Session& s, const std::string&) { s.v_FTPCheckDelete(); }},
        {"RenameNext", false, false, [](Session& s, const std::string&) { s.v_FTPRenameNext(); }},
        {"GetIndex", false, false, [](Session& s, const std::string&) { s.v_FTPGetIndex(); }},
        {"CheckIndexDownload", false, false, [](Session& s, const std::string&) { s.v_FTPCheckIndexDownload(); }},
        {"CMD ", true, false, [](Session& s, const std::string& a) { s.v_FTPCustomExec(a); }},
        {"v_Connect", false, false, [](Session& s, const std::string&) { s.v_Connect(); }},
        {"CheckConnect", false, false, [](Session& s, const std::string&) { s.v_CheckConnect(); }},
        {"View ", true, false, [](Session& s, const std::string& a) { s.v_ViewFile(a, true); }},
        {"View3 ", true, false, [](Session& s, const std::string& a) { s.v_ViewFileInternal(a, true); }},
    };
    return table;
}

void Session::PushStep(const std::string& step) { g_StepQueue.push_front(step); }

void Session::AppendStep(const std::string& step) { g_StepQueue.push_back(step); }

void Session::v_FTPNext()
{
    if (g_StepQueue.empty()) {
        SetStatus(gsIdle);
        ShowIdleStatus();
        StartKeepAlive();
        log_.Flush();  // at rest: the file tells all that happened
        return;
    }
    // The dispatcher works on its own copy: handlers push and take steps.
    const std::string step = g_StepQueue.front();
    Trace(TraceId::v_FTPNext, {.text = step, .number = static_cast<std::int64_t>(g_StepQueue.size())});
    log_.Flush();  // the file is complete up to every step taken
    g_StepQueue.pop_front();
    StopKeepAlive();
    NoteActivity();
    DispatchStep(step);
}

void Session::DispatchStep(const std::string& step)
{
    for (const StepEntry& entry : StepTable()) {
        std::string arg;
        if (entry.parameterised) {
            if (step.rfind(entry.name, 0) != 0)
                continue;
            arg = step.substr(std::char_traits<char>::length(entry.name), MaxStepArgument);
        } else if (step != entry.name) {
            continue;
        }
        if (!entry.keepsStatus)
            SetStatus(gsIdle);
        entry.run(*this, arg);
        return;
    }
    // An unknown step is dropped; the queue rests until the next request ends.
}

void Session::RefreshCommands() { ui_.RefreshCommands(); }

void Session::SetStatus(EngineStatus status)
{
    g_Status = status;
    RefreshCommands();
    ScheduleRestCheck();
}

// ---- keep-alive ----

void Session::StartKeepAlive()
{
    StopKeepAlive();
    const int seconds = static_cast<int>(QRandomGenerator::global()->bounded(20)) + 20;
    g_KeepAliveTimer = std::make_unique<QTimer>();
    g_KeepAliveTimer->setSingleShot(true);
    g_KeepAliveTimer->setInterval(seconds * 1000);
    QObject::connect(g_KeepAliveTimer.get(), &QTimer::timeout, [this] { OnKeepAliveTimer(); });
    g_KeepAliveTimer->start();
}

void Session::StopKeepAlive()
{
    if (!g_KeepAliveTimer)
        return;
    g_KeepAliveTimer->stop();
    // The timer may be the sender of the signal being handled right now.
    g_KeepAliveTimer.release()->deleteLater();
}

bool Session::KeepAliveRunning() const { return g_KeepAliveTimer && g_KeepAliveTimer->isActive(); }

int Session::KeepAliveInterval() const { return KeepAliveRunning() ? g_KeepAliveTimer->interval() : 0; }

void Session::OnKeepAliveTimer()
{
    StopKeepAlive();
    // Switching the transfer type is a harmless command that keeps servers
    // from dropping an idle session; the next transfer sets the type it needs.
    if (g_Connected && g_Status == gsIdle && prefs_.Flag("Keep Alive"))
        v_FTPType(!g_BinaryMode);
}

void Session::v_FTPType(bool binary)
{
    Trace(TraceId::v_FTPType, {.number = binary ? 1 : 0});
    if (!g_Connected)
        return;
    if (binary == g_BinaryMode) {
        v_FTPNext();
        return;
    }
    SetStatus(gsType);
    ftp_.SetBinary(binary);
    g_BinaryMode = binary;
    StartRequest([this] { ftp_.TypeSet(); });
}

}  // namespace engine
