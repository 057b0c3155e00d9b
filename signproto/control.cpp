#include "signproto/control.h"

namespace vexil::signproto {

std::string preamble() { return std::string(kPreambleLength, '\0'); }

}  // namespace vexil::signproto
