#include "signproto/control.h"

namespace signproto {

std::string preamble() { return std::string(kPreambleLength, '\0'); }

}  // namespace signproto
