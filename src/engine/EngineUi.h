#pragma once
// The one interface between the session engine and whatever shows it: the
// window front, the console front or a test's scripted fake. The engine owns
// its models (log lines, status fields, transfer queue) and tells the screen
// through these calls when they change; questions are asked through it too.
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The four strings shared by the yes/no dialog, the input box and the message
// window. The caller fills them before a box is shown; the input box writes the
// entered text back into `input` when it is confirmed.
struct DialogStrings {
    std::string message;  // body text; the prompt label of the input box
    std::string caption;  // window title
    std::string hint;     // text of the bottom bar
    std::string input;    // input box only: initial text, entered text after OK
};

enum class DialogResult { Yes, No, Cancel };

// How one transfer item ended.
enum class TransferOutcome { Done, Skipped, Failed };

struct TransferEnd {
    TransferOutcome outcome;
    // What went wrong since the item before ended: the server's last refusal
    // (a 4xx or 5xx reply) or, without one, the last "Error : " line of the
    // log; empty when neither was seen.
    std::string reason;
    // The remote name of the item.
    std::string name;
};

// What the transfer items that ended since the engine last came to rest did.
struct TransferTally {
    int done = 0, skipped = 0, failed = 0;
    // For each failed item, in order, why (see TransferEnd::reason).
    std::vector<std::string> failureReasons;
    // ... and its remote name.
    std::vector<std::string> failedNames;
    bool empty() const { return done + skipped + failed == 0; }
};

// What to do with the target of a transfer that exists already. The numbers
// are those of the resume dialog's buttons and of the remembered choice.
enum ExistingFileAction : int {
    efAsk = 0,        // nothing chosen yet: the question is asked
    efResume = 1,
    efRename = 2,     // ResumeQuestion::fileName then holds the new name
    efOverwrite = 3,
    efCancel = 4,     // this item goes, the rest of the queue waits
    efSkip = 5,       // this file is left alone
};

// The question asked when the target of a transfer exists already. The answer
// is one of the ExistingFileActions.
struct ResumeQuestion {
    std::string message;       // "<text 553> \n\r<name>?"
    std::string caption;       // the program's title
    std::string fileName;      // the name asked about; the entered name after a rename
    bool resumePossible = false;  // the Resume button is enabled
    // The target already holds more than the source: a resume asked for
    // anyway fails instead of doing nothing.
    bool targetLarger = false;
    // A binary download whose local copy is shorter than the server's file
    // of known size: skipping it would leave an unfinished file looking done.
    bool unfinishedCopy = false;
    bool applyToAll = false;   // out: the box for applying the choice to all files was ticked
    // out: the front declines to leave an unfinished copy as it is; the
    // item then fails (answered with efCancel).
    bool failUnfinished = false;
    // Both files, so that the choice is made knowingly: sizes in bytes and
    // dates as the local disk and the server's listing give them.
    std::int64_t localSize = 0, remoteSize = 0;
    std::string localDate, remoteDate;
};

// A certificate that neither the trust store nor the user vouches for yet.
struct CertificateQuestion {
    std::string host;
    int port = 0;
    std::string reason;       // why the trust store refused it, in words
    std::string fingerprint;  // "SHA256:<hex>"
    std::string subject, issuer;
    std::string notBefore, notAfter;
};

enum class CertificateAnswer { Cancel, TrustOnce, TrustAlways };

class EngineUi {
public:
    virtual ~EngineUi() = default;

    // --- boxes (modal; they return when the user has answered) ---
    // Yes or Enter answers Yes; No, Escape or the close button answer No.
    virtual DialogResult YesNoDialog(const DialogStrings& d) = 0;
    // Returns Yes after OK with a non-empty text (which is then in d.input), or
    // Cancel; an empty text keeps the box open. See InputBoxKeys for the rules.
    virtual DialogResult InputBox(DialogStrings& d) = 0;
    virtual void MessageWindow(const DialogStrings& d) = 0;

    // --- models changed ---
    // A visible line was appended to the log pane (after any trimming).
    virtual void LogLineAdded(const std::string& line) = 0;
    // Status-bar field `index` now holds `text`; `repaint` asks for a redraw.
    virtual void StatusFieldChanged(int index, const std::string& text, bool repaint) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetTaskbarTitle(const std::string& title) = 0;
    // Re-evaluate which commands are enabled (from g_Status and g_Connected).
    virtual void RefreshCommands() = 0;
    // The transfer queue changed; a visible queue view redraws itself.
    virtual void QueueViewChanged() = 0;

    // --- panes ---
    // Empty the remote list, hide its scroll bar, empty and disable the remote
    // folder box and disable the parent-folder button.
    virtual void ClearRemotePane() = 0;
    // Put a folder into the local pane's folder box; the local pane shows it.
    virtual void SetLocalFolderBox(const std::string& folder) = 0;
    // After a download broke off: focus the local list and refresh the active
    // pane so that the partial file shows.
    virtual void FocusLocalAndRefresh() = 0;
    // The entries of pane 1 (local) or 2 (remote) were rebuilt; the remote
    // pane's model and folder box are the Session's RemotePane and FolderBox.
    virtual void PaneChanged(int pane) = 0;

    // --- system ---
    // Open a document or address with its registered program.
    virtual void ShellOpen(const std::string& target) = 0;

    // ---- transfers and file operations ----
    // The resume dialog (modal); returns the chosen existing-file action.
    virtual ExistingFileAction ResumeDialog(ResumeQuestion& q) = 0;
    // A downloaded file joins the user's recently used documents.
    virtual void AddRecentDocument(const std::string& path) = 0;
    // Shows a local file in the program's own viewer window.
    virtual void ViewFileInternal(const std::string& path) = 0;
    // Lists the local folder again from disk into the Session's LocalPane;
    // `listed` runs once the pane holds it. A small folder is listed before
    // the call returns; a big one may come after the event loop has turned.
    virtual void ListLocalDir(std::function<void()> listed) = 0;
    void ListLocalDir() { ListLocalDir({}); }

    // ---- the engine's course ----
    // A front learns from these what the engine did instead of watching
    // the session; the defaults ignore them.
    // One transfer item ended; the Session's counter of its outcome is raised.
    virtual void TransferItemEnded(const TransferEnd& /*end*/) {}
    // The transfer items that ended since the engine last came to rest;
    // told just before that rest, and only when an item ended.
    virtual void TransfersEnded(const TransferTally& /*tally*/) {}
    // The engine came to rest: no step waits, no request runs, no retry is
    // pending. `connected` says whether the session is still open.
    virtual void EngineAtRest(bool /*connected*/) {}
    // A sign that the server is alive: a reply, a step or moved bytes. While
    // a transfer is retried without progress only moved bytes count.
    virtual void Activity() {}
    // An unknown certificate: trust it for this session, always for this
    // host and port, or not at all (the connection is then refused).
    virtual CertificateAnswer CertificateDialog(const CertificateQuestion& /*q*/)
    {
        return CertificateAnswer::Cancel;
    }

    // ---- errors the user must see ----
    // An error ended what the user asked for: a failed connection or login,
    // a refused command, a lost connection. A front shows it until the next
    // action rather than in the log alone.
    virtual void ErrorReported(const std::string& /*text*/) {}
    // The user began something new: an error shown so far is old news.
    virtual void UserActionBegun() {}
    // false: the remote pane still shows the listing of a session that is
    // gone; true: it is current again.
    virtual void RemotePaneCurrent(bool /*current*/) {}
};

}  // namespace engine
