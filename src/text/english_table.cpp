// The English text table: the data lives in english_table.inc, one text per line.
#include <iterator>

#include "text/text.h"

namespace {

constexpr std::string_view kEnglishTable[] = {
#include "text/english_table.inc"
};

}  // namespace

std::span<const std::string_view> englishTableEntries() {
    return {kEnglishTable, std::size(kEnglishTable)};
}
