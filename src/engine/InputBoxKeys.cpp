/*
 * OK copies the edit into the shared text; only a non-empty edit gives Yes.
 */
#include "engine/InputBoxKeys.h"

namespace engine {

void InputBoxKeys::pressOk()
{
    shared_.input = edit_;
    if (!edit_.empty())
        result_ = DialogResult::Yes;
}

void InputBoxKeys::pressEnter()
{
    if (!edit_.empty())
        pressOk();
}

}  // namespace engine
