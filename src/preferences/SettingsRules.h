#pragma once
// The settings dialog's rules that need no screen: which anonymous identity
// box is checked, what a checked box gives, and how a mask joins a list.
#include "preferences/Preferences.h"

#include <string>

namespace preferences {

// The five identity boxes: 1 the program's own, 2 "MOZILLA@", 3 "IEUSER@",
// 4 "Custom ID 1", 5 "Custom ID 2". The custom ones are tested first.
int AnonymousIdBox(const Preferences& p);
// The identity box `box` stands for, with the custom texts as they are now.
std::string AnonymousIdOfBox(int box, const std::string& custom1, const std::string& custom2);

// A mask added to a list: after a ";" unless the list is empty or already
// ends with ";" or ",".
std::string AppendMask(const std::string& list, const std::string& mask);

// The Transfer page's boxes in screen order (automatic, text, binary) and the
// "Transfer Type" each stands for.
inline constexpr int TransferTypeOfBox[3] = {0, 2, 1};

}  // namespace preferences
