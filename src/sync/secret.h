#pragma once
// The sync's password in the desktop's secret store (Secret Service through QtKeychain). Each
// call waits for the store's answer in a local event loop; the store may ask the user to unlock.
#include <QString>

namespace wd::sync {

enum class SecretState {
    Found,
    Missing, // the store works but holds no password for the key
    NoStore, // no secret store on this desktop (no session bus or no Secret Service)
    Failed,  // the store refused or failed
};

struct Secret {
    SecretState state = SecretState::NoStore;
    QString password; // Found
    QString problem;  // Dutch, for NoStore and Failed
};

Secret ReadSecret(const QString& key);
// nullopt when stored, else the Dutch reason; state tells whether there was a store at all.
Secret WriteSecret(const QString& key, const QString& password);
void DeleteSecret(const QString& key);

} // namespace wd::sync
