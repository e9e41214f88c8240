#include <baza_data/sign_in_plugins.h>

#ifdef _WIN32
#include <windows.h> // the plugin header needs HANDLE
#endif
#include <mysql.h>
#include <mysql/plugin_auth.h>

#include <cstdarg>
#include <cstddef>
#include <cstring>

// Connector/C's plugin header cannot be included as Debian ships it (it needs
// a header that is not installed); the layout of an authentication plugin and
// the registering call are these.
extern "C" {
struct baza_auth_plugin {
    int type;
    unsigned int interface_version;
    const char* name;
    const char* author;
    const char* desc;
    unsigned int version[3];
    const char* license;
    void* mysql_api;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)(void);
    int (*options)(const char* option, const void*);
    int (*authenticate_user)(MYSQL_PLUGIN_VIO* vio, struct st_mysql* mysql);
};
struct st_mysql_client_plugin;
struct st_mysql_client_plugin* STDCALL
mysql_client_register_plugin(struct st_mysql* mysql, struct st_mysql_client_plugin* plugin);
}

namespace baza {
namespace {

constexpr int kAuthenticationPlugin = 2;
constexpr unsigned kAuthenticationInterface = 0x0100;

thread_local std::string refused;
thread_local bool allowedNow = false;

// The password goes only where the settings allow it and the link is encrypted.
bool maySend(st_mysql* mysql) {
    return allowedNow && mysql_get_ssl_cipher(mysql) != nullptr;
}

int sendPassword(MYSQL_PLUGIN_VIO* vio, st_mysql* mysql) {
    const char* password = mysql->passwd ? mysql->passwd : "";
    return vio->write_packet(vio, reinterpret_cast<const unsigned char*>(password),
                             static_cast<int>(std::strlen(password) + 1));
}

int clearText(MYSQL_PLUGIN_VIO* vio, st_mysql* mysql) {
    if (!maySend(mysql)) {
        refused = "mysql_clear_password";
        return CR_ERROR;
    }
    return sendPassword(vio, mysql) ? CR_ERROR : CR_OK;
}

// The server asks questions, each a packet whose first byte is the question's
// kind (2: ordinary, 4: password) with 1 added on the last one; the programs
// answer password questions with the password and refuse any other.
int dialog(MYSQL_PLUGIN_VIO* vio, st_mysql* mysql) {
    if (!maySend(mysql)) {
        refused = "dialog";
        return CR_ERROR;
    }
    for (;;) {
        unsigned char* question = nullptr;
        const int length = vio->read_packet(vio, &question);
        if (length < 0)
            return CR_ERROR;
        if (length == 0 || question[0] == 0 || question[0] == 254)
            return CR_OK_HANDSHAKE_COMPLETE;
        const unsigned char kind = question[0];
        if ((kind >> 1) != 2) {
            refused = "dialog";
            return CR_ERROR;
        }
        if (sendPassword(vio, mysql))
            return CR_ERROR;
        if (kind & 1)
            return CR_OK;
    }
}

baza_auth_plugin guard(const char* name, int (*authenticate)(MYSQL_PLUGIN_VIO*, st_mysql*)) {
    return {kAuthenticationPlugin,
            kAuthenticationInterface,
            name,
            "baza-tools",
            "Sends the password as it stands only when allowed, over TLS",
            {1, 0, 0},
            "GPL",
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            authenticate};
}

baza_auth_plugin clearTextGuard = guard("mysql_clear_password", clearText);
baza_auth_plugin dialogGuard = guard("dialog", dialog);

} // namespace

bool clearTextGuardsInPlace(st_mysql* mysql, bool cleartextAllowed) {
    allowedNow = cleartextAllowed;
    static const bool inPlace = [&] {
        // Fails when the library holds one of them built in: then a server
        // may not ask for them at all.
        const bool clearText = mysql_client_register_plugin(
            mysql, reinterpret_cast<st_mysql_client_plugin*>(&clearTextGuard));
        const bool dialog = mysql_client_register_plugin(
            mysql, reinterpret_cast<st_mysql_client_plugin*>(&dialogGuard));
        return clearText && dialog;
    }();
    return inPlace;
}

std::string refusedSignIn() {
    return refused;
}

void forgetRefusedSignIn() {
    refused.clear();
}

OwnText clearTextRefusal(const std::string& plugin) {
    return translate("baza",
                     "The server asked for the sign-in plugin '%1', which sends the password as "
                     "it stands; nothing was sent. The programs use it only over an encrypted "
                     "connection and only when the settings file asks for it "
                     "(enable-cleartext-plugin, with ssl, ssl-ca and ssl-verify-server-cert). A "
                     "server that asks for it otherwise may be an impostor listening on its port.")
        .arg(plugin);
}

} // namespace baza
