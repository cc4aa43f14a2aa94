/*
 * Builds the spoken sentences of the drills from small parts: a name for the key, a name for the
 * finger, the cue for the next key, and the miss that ends with such a cue. The functions keep no
 * state, so they can be called in any order.
 */
#include "practice/KeyCue.h"

#include <array>
#include <utility>

namespace KeyCue {

namespace {

// clang-format off
constexpr std::array<std::pair<char16_t, const char16_t*>, 43> kNames{{
    {u' ', u"スペース"}, {u'\u3000', u"スペース"}, {u',', u"カンマ"}, {u'.', u"ピリオド"}, {u'/', u"スラッシュ"},
    {u';', u"セミコロン"}, {u':', u"コロン"}, {u'-', u"マイナス"}, {u'^', u"キャレット"},
    {u'\\', u"円記号"}, {u'\u00A5', u"円記号"}, {u'@', u"アットマーク"}, {u'[', u"左角かっこ"},
    {u']', u"右角かっこ"}, {u'_', u"アンダーライン"}, {u'!', u"感嘆符"}, {u'"', u"二重引用符"},
    {u'#', u"シャープ"}, {u'$', u"ドル"}, {u'%', u"パーセント"}, {u'&', u"アンド"}, {u'\'', u"アポストロフィ"},
    {u'(', u"左かっこ"}, {u')', u"右かっこ"}, {u'=', u"イコール"}, {u'~', u"チルダ"}, {u'|', u"縦線"},
    {u'`', u"バッククォート"}, {u'{', u"左波かっこ"}, {u'}', u"右波かっこ"}, {u'+', u"プラス"},
    {u'*', u"アスタリスク"}, {u'<', u"小なり"}, {u'>', u"大なり"}, {u'?', u"疑問符"},
    {u'\u309B', u"濁点"}, {u'\u309C', u"半濁点"}, {u'\u30FC', u"長音"}, {u'\u3001', u"読点"}, {u'\u3002', u"句点"},
    {u'\u30FB', u"中点"}, {u'\u300C', u"かぎかっこ"}, {u'\u300D', u"かぎかっこ閉じ"},
}};
// clang-format on

constexpr std::array<const char16_t*, 10> kFingers{
    u"左手の小指", u"左手の薬指",     u"左手の中指", u"左手の人差し指", u"左手の親指",
    u"右手の親指", u"右手の人差し指", u"右手の中指", u"右手の薬指",     u"右手の小指",
};

} // namespace

QString keyName(QChar character)
{
    // The table comes first, so that signs with two codes, such as the normal and the wide blank,
    // get one name.
    for (const auto& [sign, name] : kNames) {
        if (character == QChar(sign))
            return QString::fromUtf16(name);
    }
    // A null character and control characters such as Tab have nothing to say, so they share one
    // text.
    if (character.isNull() || !character.isPrint())
        return QStringLiteral("文字のないキー");
    // A letter is said as its key cap, whatever the case typed.
    const char16_t code = character.unicode();
    // For example 'j' is 9 after 'a', and 9 after 'A' is 'J'. Capitals, digits and kana go on
    // unchanged.
    if (code >= u'a' && code <= u'z')
        return QChar(char16_t(code - u'a' + u'A'));
    return character;
}

QString fingerName(std::optional<int> finger)
{
    // Keeps the index inside the table; next() takes the empty text as the sign to leave the
    // finger out.
    if (!finger || *finger < 0 || *finger >= int(kFingers.size()))
        return QString();
    return QString::fromUtf16(kFingers[size_t(*finger)]);
}

QString next(const QString& key, std::optional<int> finger, std::optional<bool> shift)
{
    // With the key K, finger 7 and no Shift state this gives 「次は K、右手の中指」.
    QString text = QStringLiteral("次は %1").arg(key);
    const QString fingerText = fingerName(finger);
    if (!fingerText.isEmpty())
        text += u'、' + fingerText;
    // Tests whether a Shift state was given at all; a given false is still spoken, as シフトなし.
    if (shift)
        text += *shift ? QStringLiteral("、シフトあり") : QStringLiteral("、シフトなし");
    return text;
}

QString miss(const QString& pressed, const QString& nextCue)
{
    // Both texts go in with one call, so a percent sign inside the first is not taken for a place
    // to fill.
    return QStringLiteral("ミス、押したのは %1。%2").arg(pressed, nextCue);
}

} // namespace KeyCue
