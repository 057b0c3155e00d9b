#include "signproto/header.h"

#include "signproto/control.h"
#include "signproto/notation.h"

namespace vexil::signproto {

AddressEntry makeAddress(char type, std::string_view address) {
    AddressEntry e;
    e.type = type;
    if (address.size() == 2) {
        e.address[0] = address[0];
        e.address[1] = address[1];
    } else if (address.size() == 1) {
        e.address[1] = address[0];
    }
    return e;
}

AddressEntry makeAddress(char type, int address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned a = static_cast<unsigned>(address) & 0xFFu;
    AddressEntry e;
    e.type = type;
    e.address[0] = kDigits[a >> 4];
    e.address[1] = kDigits[a & 0x0F];
    return e;
}

std::vector<AddressEntry> readAddressList(std::string_view file) {
    std::vector<AddressEntry> list;
    // Skip the start of header in the file's notation ("_01", "]!" or SOH).
    Decoder d(file, detectNotation(file));
    std::size_t pos = d.nextLength();
    const auto endsHeader = [](char c) { return c == static_cast<char>(kStx) || c == ']' || c == '_'; };
    while (pos + 3 <= file.size()) {
        // A group that runs into the STX is cut short by the header's end.
        if (endsHeader(file[pos]) || endsHeader(file[pos + 1]) || endsHeader(file[pos + 2])) break;
        AddressEntry e;
        e.type = file[pos];
        e.address[0] = file[pos + 1];
        e.address[1] = file[pos + 2];
        list.push_back(e);
        pos += 3;
        if (pos >= file.size()) break;
        if (endsHeader(file[pos])) break;
        ++pos;
    }
    return list;
}

std::size_t headerLength(std::string_view file) {
    Decoder d(file, detectNotation(file));
    while (auto b = d.next()) {
        if (*b == kStx) return d.position();
    }
    return 0;
}

}  // namespace vexil::signproto
