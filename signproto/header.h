// The header of a job file: the bytes that address the signs, and the list
// of signs (type code and address) that it names.
//
// Header layout: start of header (SOH in the file's notation), then groups
// of three bytes (type code, two address characters) with exactly one
// separator byte of any value between two groups. The list ends at the first
// byte, read where a separator would stand, that is STX (raw), ']' or '_'
// (the start of STX in a notation).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::signproto {

/// One sign named by a header.
struct AddressEntry {
    char type = 'Z';
    char address[2] = {'0', '0'};

    std::string_view addressText() const { return {address, 2}; }
    friend bool operator==(const AddressEntry&, const AddressEntry&) = default;
};

/// Makes an entry from a type code and a two-character address; an address of
/// another length gives "00" (a one-character address is padded with '0' in
/// front, as the network tester does).
AddressEntry makeAddress(char type, std::string_view address);
/// Entry for the numeric address 0-255 written as two upper-case hex digits;
/// other values are taken modulo 256.
AddressEntry makeAddress(char type, int address);

/// The address list of a job file that starts at `file` (the notation is taken
/// from the file's first byte). A group cut short by the end of the data, or
/// one that holds an STX, ']' or '_' (the header ended early), is dropped and
/// ends the list; an empty file, or one whose header holds no complete group,
/// gives an empty list. Bytes of a group are taken as they stand.
std::vector<AddressEntry> readAddressList(std::string_view file);

/// Length of the packet header at the start of `file`: everything up to and
/// including the first STX in the file's notation (one byte raw, "_02" or
/// "]\""), so that the header can be copied in front of new commands. Returns
/// 0 when the data holds no STX.
std::size_t headerLength(std::string_view file);

}  // namespace vexil::signproto
