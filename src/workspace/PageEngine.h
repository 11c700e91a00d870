#pragma once
// The page engine this build was configured with (library kiv_pageengine):
// QtWebEngine when it was found, the QTextBrowser view otherwise. Only the
// targets that show real pages link it.
#include "workspace/PageView.h"

namespace workspace {

PageEngine BuildPageEngine();

}  // namespace workspace
