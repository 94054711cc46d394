// The account service answer reader: kind, transfer, HTTP status and body from the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accounts/shared_auth_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    int kind = 1 + data[0] % 10;
    int status = 100 + (data[1] | (data[2] << 8)) % 500;
    int transfer = (data[0] & 0x80) ? -1 : 0;
    std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);
    SharedAuthAnswer a = sharedAuthReadAnswer(kind, transfer, true, status, body);
    // A success always carries what it relies on.
    if (a.ok && (kind == 1 || kind == 9) && !sharedAuthSecretValid(a.token)) __builtin_trap();
    if (a.ok && kind == 6 && a.accountId < 1) __builtin_trap();
    if (!a.ok && a.word.empty()) __builtin_trap();
    return 0;
}
