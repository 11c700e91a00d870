#pragma once
// Numbers of the texts that tell what a faulty or hostile server did to a
// session: unfinished copies, listings and index files past their bounds,
// and the reply time-out setting.
namespace engine {

inline constexpr int kTextUnfinishedCopy = 4100;   // "%s here holds %s of the server's %s bytes ..."
inline constexpr int kTextListingTooLong = 4101;   // "The listing of %s was stopped ..."
inline constexpr int kTextIndexTooLong = 4102;     // "The index file %s was stopped ..."
inline constexpr int kTextReplyTimeout = 4103;     // settings: "Reply time-out"
inline constexpr int kTextReplyTimeoutHint = 4104; // settings: "seconds, 0 = never"
inline constexpr int kTextLoginTooSlow = 4105;     // "%s did not greet and log in within %s s"

}  // namespace engine
