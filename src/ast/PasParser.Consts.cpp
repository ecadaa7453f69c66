/*
 * Widens the ASCII attribute texts to UTF-16 once, at compile time, so AttributeNameToStr hands
 * out views of static storage with no conversion per call.
 */
#include "PasParser.Consts.h"

namespace pas {
namespace {

constexpr std::array<detail::FixedName<char16_t>, AttributeNameCount> MakeWideAttributeTexts()
{
    std::array<detail::FixedName<char16_t>, AttributeNameCount> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i].Append(detail::AttributeTexts[i]);
    return texts;
}

constexpr auto kWideAttributeTexts = MakeWideAttributeTexts();

} // namespace

std::u16string_view AttributeNameToStr(TAttributeName name)
{
    return kWideAttributeTexts[static_cast<std::size_t>(name)].View();
}

} // namespace pas
