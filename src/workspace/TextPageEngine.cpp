// The page engine of a build without QtWebEngine.
#include "workspace/PageEngine.h"

namespace workspace {

PageEngine BuildPageEngine() { return TextPageEngine(); }

}  // namespace workspace
