/*
 * Each move command takes the items out into slots that carry their selection flag and former
 * index, lets a lambda reorder the slots, then writes items and flags back and reports whether any
 * index changed. The head at index 0 is never moved, never a move target and never deleted. The
 * menu state and the copy lookup only read, counting flags no further than the item count.
 */
#include "engine/QueueCommands.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

// With fewer items RunMove returns false and leaves queue and selection as they were.
constexpr std::size_t MinimumForMoves = 3;

// An item with its selection flag and the place it had before the command,
// so that the command can move both together and tell afterwards what moved.
struct Slot {
    QueueItem item;
    bool selected;
    std::size_t from;
};

// The queue keeps moved-from items until PutBack clears and refills it; flags past the selection's
// end read as unselected.
std::vector<Slot> SlotsOf(std::vector<QueueItem>& queue, const QueueSelection& selection)
{
    std::vector<Slot> slots;
    slots.reserve(queue.size());
    for (std::size_t i = 0; i < queue.size(); ++i)
        slots.push_back({std::move(queue[i]), i < selection.size() && selection[i], i});
    return slots;
}

bool PutBack(std::vector<Slot>& slots, std::vector<QueueItem>& queue, QueueSelection& selection)
{
    bool moved = false;
    queue.clear();
    selection.assign(slots.size(), false);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bool stayed = slots[i].from == i;
        moved = moved || !stayed;
        // A moved item drops its mark, so repeating the command only acts on items that kept their
        // index.
        selection[i] = slots[i].selected && stayed;
        queue.push_back(std::move(slots[i].item));
    }
    return moved;
}

// Moves the slot at `from` to `to`, shifting the ones between.
void MoveSlot(std::vector<Slot>& slots, std::size_t from, std::size_t to)
{
    // With from 3 and to 1 the rotation brings slot 3 to 1 and pushes slots 1 and 2 to 2 and 3.
    if (from > to)
        std::rotate(slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
    else if (from < to)
        std::rotate(slots.begin() + from, slots.begin() + from + 1, slots.begin() + to + 1);
}

template <typename Command>
bool RunMove(std::vector<QueueItem>& queue, QueueSelection& selection, Command command)
{
    if (queue.size() < MinimumForMoves)
        return false;
    std::vector<Slot> slots = SlotsOf(queue, selection);
    command(slots);
    return PutBack(slots, queue, selection);
}

}  // namespace

QueueMenuState QueueMenuEnabling(const QueueSelection& selection, std::size_t count)
{
    QueueMenuState state;
    std::size_t selected = 0;
    for (std::size_t i = 0; i < count && i < selection.size(); ++i)
        selected += selection[i] ? 1 : 0;
    if (selected == 0)
        return state;
    const bool moves = count >= MinimumForMoves;
    state.moveTop = state.moveUp = state.moveDown = state.moveBottom = moves;
    const bool onlyHead = selected == 1 && !selection.empty() && selection[0];
    state.remove = !onlyHead;
    state.copyLocalName = state.copyRemoteName = selected == 1;
    return state;
}

bool MoveQueueItemsToTop(std::vector<QueueItem>& queue, QueueSelection& selection)
{
    return RunMove(queue, selection, [](std::vector<Slot>& slots) {
        // Each selected slot found is rotated to the next place behind the head, which never lies
        // after it; selected items at 2 and 4 end at 1 and 2.
        std::size_t place = 1;
        for (std::size_t i = 1; i < slots.size(); ++i)
            if (slots[i].selected)
                MoveSlot(slots, i, place++);
    });
}

bool MoveQueueItemsUp(std::vector<QueueItem>& queue, QueueSelection& selection)
{
    return RunMove(queue, selection, [](std::vector<Slot>& slots) {
        // Starting at 2 means nothing is swapped into the head. A forward scan lets each item of a
        // selected run step into the gap the previous one left, so the run moves up by one.
        for (std::size_t i = 2; i < slots.size(); ++i)
            if (slots[i].selected && !slots[i - 1].selected)
                std::swap(slots[i], slots[i - 1]);
    });
}

bool MoveQueueItemsDown(std::vector<QueueItem>& queue, QueueSelection& selection)
{
    return RunMove(queue, selection, [](std::vector<Slot>& slots) {
        // The backward scan moves a selected run down by one; the last item cannot go lower.
        for (std::size_t i = slots.size() - 1; i-- > 1;)
            if (slots[i].selected && !slots[i + 1].selected)
                std::swap(slots[i], slots[i + 1]);
    });
}

bool MoveQueueItemsToBottom(std::vector<QueueItem>& queue, QueueSelection& selection)
{
    return RunMove(queue, selection, [](std::vector<Slot>& slots) {
        std::size_t place = slots.size() - 1;
        for (std::size_t i = slots.size(); i-- > 1;)
            if (slots[i].selected)
                MoveSlot(slots, i, place--);
    });
}

std::size_t DeleteQueueItems(std::vector<QueueItem>& queue, QueueSelection& selection)
{
    selection.resize(queue.size(), false);
    std::size_t removed = 0;
    // Walking backward keeps each erase from shifting entries still to visit; stopping above 0
    // keeps a selected head.
    for (std::size_t i = queue.size(); i-- > 1;)
        if (selection[i]) {
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            selection.erase(selection.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    return removed;
}

std::optional<std::string> QueueNameToCopy(const std::vector<QueueItem>& queue, const QueueSelection& selection,
                                           int focused, QueueNamePart part)
{
    if (queue.empty() || focused < 0 || static_cast<std::size_t>(focused) >= queue.size())
        return std::nullopt;
    const auto selected = std::count(selection.begin(),
                                     selection.begin() + static_cast<std::ptrdiff_t>(std::min(selection.size(), queue.size())),
                                     true);
    if (selected != 1)
        return std::nullopt;
    const QueueItem& item = queue[static_cast<std::size_t>(focused)];
    return part == QueueNamePart::LocalName ? item.localPath : item.remoteName;
}

}  // namespace engine
