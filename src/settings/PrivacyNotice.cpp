#include "PrivacyNotice.h"

namespace zv {

QString PrivacyNotice::headline()
{
    //: Settings › About and the About window: the promise about what is typed, one line
    return tr("Nothing you type is stored or sent anywhere");
}

QString PrivacyNotice::text()
{
    //: Settings › About and Settings › Expansion under the switch: what is done with what is typed
    return tr("Lumeno Zivadari keeps only the last few characters you type in memory, compares them with your "
              "abbreviations and forgets them. Nothing you type is stored, logged or sent anywhere. Nothing expands "
              "in password fields.");
}

} // namespace zv
