// The all-keys scan's table for key finding: the penalty of each plain byte
// under a text model, so that a key is dropped once its plain bytes hold
// control bytes or bytes the character set never uses, and the register
// step of a reading of the constants.
#ifndef VANTOK_SCAN_TABLE_HPP
#define VANTOK_SCAN_TABLE_HPP

#include <vantok/core/find_keys.hpp>

#include "key_scan.hpp"

namespace vantok {

KeyScanTable ScanTable(TextModel model, KeyStep step);

}  // namespace vantok

#endif  // VANTOK_SCAN_TABLE_HPP
