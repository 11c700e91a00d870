#pragma once
// The transfer queue's pop-up commands as operations on the queue and the
// list's selection. Index 0 is the transfer that runs or is about to run: no
// command moves or deletes it.
#include "engine/TransferQueue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One flag per queue item; missing flags count as not selected.
using QueueSelection = std::vector<bool>;

struct QueueMenuState {
    bool moveTop = false;
    bool moveUp = false;
    bool moveDown = false;
    bool moveBottom = false;
    bool remove = false;
    bool copyLocalName = false;
    bool copyRemoteName = false;
    bool operator==(const QueueMenuState&) const = default;
};

// Which pop-up items are enabled for this selection of `count` items.
QueueMenuState QueueMenuEnabling(const QueueSelection& selection, std::size_t count);

// The moves need three items (with two, the one behind the head has nowhere to
// go). Selected items move as a block in their own order; a selected item never
// jumps over another selected one. An item that changed place loses its
// selection mark, one that stayed keeps it. Each returns whether anything moved.
bool MoveQueueItemsToTop(std::vector<QueueItem>& queue, QueueSelection& selection);
bool MoveQueueItemsUp(std::vector<QueueItem>& queue, QueueSelection& selection);
bool MoveQueueItemsDown(std::vector<QueueItem>& queue, QueueSelection& selection);
bool MoveQueueItemsToBottom(std::vector<QueueItem>& queue, QueueSelection& selection);

// Removes every selected item behind the head; returns how many went.
std::size_t DeleteQueueItems(std::vector<QueueItem>& queue, QueueSelection& selection);

enum class QueueNamePart { LocalName, RemoteName };
// The text the copy commands put on the clipboard: the focused item's local
// path or remote name, whole; nothing unless exactly one item is selected and
// one has the focus.
std::optional<std::string> QueueNameToCopy(const std::vector<QueueItem>& queue, const QueueSelection& selection,
                                           int focused, QueueNamePart part);

}  // namespace engine
