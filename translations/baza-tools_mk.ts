<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="mk_MK">
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Употреба: %1</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Ја прикажува верзијата.</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Непозната опција &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Непознати опции: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Недостасува вредност по &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Неочекувана вредност по &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[опции]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Опции:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Аргументи:</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Врати</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повтори</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Исечи</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копирај</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Залепи</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Избриши</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Избери сѐ</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>Во ред</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Откажи</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Затвори</translation>
    </message>
</context>
<context>
    <name>baza</name>
    <message>
        <source>The account %1 cannot list every database on the server, so databases it cannot see would be left unchanged. It needs the SHOW DATABASES privilege (GRANT SHOW DATABASES ON *.* TO %1).</source>
        <translation>Сметката %1 не може да ги види сите бази на серверот, па базите што не ги гледа би останале ненадградени. Ѝ треба привилегијата SHOW DATABASES (GRANT SHOW DATABASES ON *.* TO %1).</translation>
    </message>
    <message>
        <source>MySQL client ran out of memory</source>
        <translation>На клиентот за MySQL му снема меморија</translation>
    </message>
    <message>
        <source>Unexpected SQL mode flag from the server: %1</source>
        <translation>Серверот врати неочекувана ознака на SQL-режимот: %1</translation>
    </message>
    <message>
        <source>Cannot read the settings file &apos;%1&apos; named by BAZA_TOOLS_CONFIG: %2</source>
        <translation>Датотеката со поставки &apos;%1&apos;, зададена со BAZA_TOOLS_CONFIG, не може да се прочита: %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Непозната грешка</translation>
    </message>
    <message>
        <source>Not enough memory: the program cannot go on</source>
        <translation>Нема доволно меморија: програмата не може да продолжи</translation>
    </message>
    <message>
        <source>Internal error of the program; nothing more is known of it</source>
        <translation>Внатрешна грешка на програмата; ништо повеќе не се знае за неа</translation>
    </message>
    <message>
        <source>Everyone (the file has no access list)</source>
        <translation>Everyone (датотеката нема листа на пристап)</translation>
    </message>
    <message>
        <source>Wrong number of parameters: %1 given, %2 expected</source>
        <translation>Погрешен број параметри: дадени %1, очекувани %2</translation>
    </message>
    <message>
        <source>Cannot apply updates: the query reads no table</source>
        <translation>Промените не можат да се запишат: барањето не чита ниту една табела</translation>
    </message>
    <message>
        <source>Update failed: the record was not found on the server</source>
        <translation>Запишувањето не успеа: записот не е најден на серверот</translation>
    </message>
    <message>
        <source>The server could not take the lock %1</source>
        <translation>Серверот не можеше да ја земе бравата %1</translation>
    </message>
    <message>
        <source>%1: character %2 cannot be stored in code page 1251</source>
        <translation>%1: знакот %2 не може да се зачува во кодната страница 1251</translation>
    </message>
    <message>
        <source>user &apos;%1&apos; from &apos;%2&apos;, no database, %3 for %4 s</source>
        <translation>корисник &apos;%1&apos; од &apos;%2&apos;, без база, %3 во траење од %4 s</translation>
    </message>
    <message>
        <source>user &apos;%1&apos; from &apos;%2&apos;, database %3, %4 for %5 s</source>
        <translation>корисник &apos;%1&apos; од &apos;%2&apos;, база %3, %4 во траење од %5 s</translation>
    </message>
    <message>
        <source>Windows error %1</source>
        <translation>Грешка на Windows %1</translation>
    </message>
    <message>
        <source>(process %1)</source>
        <translation>(процес %1)</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>таа е папка</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>таа е само за читање</translation>
    </message>
    <message>
        <source>it is in use by %1</source>
        <translation>ја користи %1</translation>
    </message>
    <message>
        <source>the staged file cannot be moved: %1</source>
        <translation>подготвената датотека не може да се премести: %1</translation>
    </message>
    <message>
        <source>its folder cannot be changed: %1</source>
        <translation>нејзината папка не може да се менува: %1</translation>
    </message>
    <message>
        <source>no settings file: looked in %1</source>
        <translation>нема датотека со поставки: барано е во %1</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos;</source>
        <translation>Полето &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1: parameter %2</source>
        <translation>%1: параметар %2</translation>
    </message>
    <message>
        <source>The account %1 may not create temporary tables in %2, which this program needs for its work. It needs the CREATE TEMPORARY TABLES privilege (GRANT CREATE TEMPORARY TABLES ON %2.* TO %1).</source>
        <translation>Сметката %1 не смее да создава привремени табели во %2, а тоа ѝ е потребно на програмата за нејзината работа. Ѝ треба привилегијата CREATE TEMPORARY TABLES (GRANT CREATE TEMPORARY TABLES ON %2.* TO %1).</translation>
    </message>
    <message>
        <source>The record was changed by another user</source>
        <translation>Записот е променет од друг корисник</translation>
    </message>
    <message>
        <source>Cannot apply updates: no free key for a new record</source>
        <translation>Промените не можат да се запишат: нема слободен клуч за нов запис</translation>
    </message>
    <message>
        <source>Whether the new record was written cannot be told</source>
        <translation>Не може да се утврди дали новиот запис е запишан</translation>
    </message>
    <message>
        <source>Whether the record was written cannot be told yet</source>
        <translation>Сѐ уште не може да се утврди дали записот е запишан</translation>
    </message>
    <message>
        <source>The run&apos;s log %1 cannot be written (%2); the run goes on without it.</source>
        <translation>Дневникот на извршувањето %1 не може да се запишува (%2); извршувањето продолжува без него.</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>запишувањето не успеа</translation>
    </message>
    <message>
        <source>it cannot be opened for appending</source>
        <translation>не може да се отвори за дополнување</translation>
    </message>
    <message>
        <source>There are several settings files (%1), and &apos;%2&apos; cannot be read by the MySQL client along with the others: its path has letters that this system&apos;s code page for non-Unicode programs lacks. Keep one settings file, or name the one to use with BAZA_TOOLS_CONFIG</source>
        <translation>Има неколку датотеки со поставки (%1), а MySQL-клиентот не може да ја прочита &apos;%2&apos; заедно со другите: нејзината патека има букви што ги нема во кодната страница на овој систем за програми без Уникод. Чувајте една датотека со поставки или наведете ја онаа што треба да се користи со BAZA_TOOLS_CONFIG</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos; cannot be handed to the MySQL client: its path has letters that this system&apos;s code page for non-Unicode programs lacks, and no short (8.3) name. Keep the settings in a folder whose name has Latin letters only, and name it with BAZA_TOOLS_CONFIG</source>
        <translation>Датотеката со поставки &apos;%1&apos; не може да му се предаде на MySQL-клиентот: нејзината патека има букви што ги нема во кодната страница на овој систем за програми без Уникод, а нема ни кратко (8.3) име. Чувајте ги поставките во папка чие име има само латинични букви и наведете ја со BAZA_TOOLS_CONFIG</translation>
    </message>
    <message>
        <source>Appends the record of this run to FILE instead of the program&apos;s monthly log file.</source>
        <translation>Го додава записот за ова извршување во FILE наместо во месечната датотека-дневник на програмата.</translation>
    </message>
    <message>
        <source>The server asked for a sign-in plugin that the programs do not use (%1); nothing was sent.</source>
        <translation>Серверот побара приклучок за најава што програмите не го користат (%1); ништо не е испратено.</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos; sets %2: %3 Remove that line and start again.</source>
        <translation>Датотеката со поставки &apos;%1&apos; поставува %2: %3 Отстранете го тој ред и стартувајте повторно.</translation>
    </message>
    <message>
        <source>the programs load sign-in plugins only from their own folder &apos;%1&apos;, since a plugin runs inside them.</source>
        <translation>програмите вчитуваат приклучоци за најава само од својата папка &apos;%1&apos;, бидејќи приклучокот работи во нив.</translation>
    </message>
    <message>
        <source>the programs sign in only with the plugins that ship with them, since a plugin runs inside them.</source>
        <translation>програмите се најавуваат само со приклучоците што доаѓаат со нив, бидејќи приклучокот работи во нив.</translation>
    </message>
    <message>
        <source>the programs choose the sign-in plugins a server may ask for themselves.</source>
        <translation>програмите сами избираат кои приклучоци за најава смее да ги побара серверот.</translation>
    </message>
    <message>
        <source>a connection string may change settings that the programs check, so the programs read only the usual keys.</source>
        <translation>низата за поврзување може да ги промени поставките што програмите ги проверуваат, па програмите ги читаат само вообичаените клучеви.</translation>
    </message>
    <message>
        <source>The settings ask for ssl but turn ssl-verify-server-cert off: the connection could then go unencrypted to a server without TLS. Remove ssl-verify-server-cert=0 and give the server&apos;s authority in ssl-ca.</source>
        <translation>Поставките бараат ssl, а го исклучуваат ssl-verify-server-cert: тогаш врската би можела да оди нешифрирана до сервер без TLS. Отстранете го ssl-verify-server-cert=0 и наведете го издавачот на сертификатот на серверот во ssl-ca.</translation>
    </message>
    <message>
        <source>it belongs to the user %1</source>
        <translation>таа му припаѓа на корисникот %1</translation>
    </message>
    <message>
        <source>mode %1, anyone may write it</source>
        <translation>права %1, секој може да запишува во неа</translation>
    </message>
    <message>
        <source>mode %1, its group may write it</source>
        <translation>права %1, нејзината група може да запишува во неа</translation>
    </message>
    <message>
        <source> (included by &apos;%1&apos;)</source>
        <translation> (вклучена од &apos;%1&apos;)</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos;%2 %3, so its server, account and sign-in plugins cannot be trusted; the mysql client ignores a file anyone may write too. Make it and every folder above it writable by its owner alone (chmod go-w), owned by root or by the user who runs the programs, and start again.</source>
        <translation>Датотеката со поставки &apos;%1&apos;%2 %3, па на серверот, на сметката и на приклучоците за најава во неа не може да им се верува; и клиентот mysql ја прескокнува датотеката во која секој може да запишува. Нека во неа и во секоја папка над неа запишува само сопственикот (chmod go-w), а сопственик нека е root или корисникот што ги извршува програмите, па стартувајте повторно.</translation>
    </message>
    <message>
        <source>lies in the folder &apos;%1&apos; that others may change (%2)</source>
        <translation>е во папката &apos;%1&apos;, која други можат да ја менуваат (%2)</translation>
    </message>
    <message>
        <source>is missing, and the folder &apos;%1&apos; where it would be made may be changed by others (%2)</source>
        <translation>ја нема, а папката &apos;%1&apos;, каде што би се создала, други можат да ја менуваат (%2)</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos; may be written by anyone (mode %2)%3, so its server, account and sign-in plugins cannot be trusted; the mysql client ignores such a file too. Remove the write right of others (chmod o-w) and start again.</source>
        <translation>Во датотеката со поставки &apos;%1&apos; може да запишува секој (права %2)%3, па на серверот, на сметката и на приклучоците за најава во неа не може да им се верува; и клиентот mysql ја прескокнува таква датотека. Одземете им го правото на запишување на другите (chmod o-w) и стартувајте повторно.</translation>
    </message>
    <message>
        <source>, included by &apos;%1&apos;</source>
        <translation>, вклучена од &apos;%1&apos;</translation>
    </message>
    <message>
        <source>may be changed by others (%1)</source>
        <translation>други можат да ја менуваат (%1)</translation>
    </message>
    <message>
        <source>Everyone (the folder has no access list)</source>
        <translation>Everyone (папката нема листа на пристап)</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos; may be written by anyone (%2 may change it)%3, so its server and account cannot be trusted. Remove that write right (the file&apos;s Properties, Security) and start again.</source>
        <translation>Во датотеката со поставки &apos;%1&apos; може да запишува секој (може да ја менува %2)%3, па на серверот и на сметката во неа не може да им се верува. Одземете го тоа право на запишување (Properties, Security на датотеката) и стартувајте повторно.</translation>
    </message>
    <message>
        <source>The settings file &apos;%1&apos;%2 is in the folder &apos;%3&apos;, where %4 may add or remove files, so its server and account cannot be trusted. Remove that right (the folder&apos;s Properties, Security) and start again.</source>
        <translation>Датотеката со поставки &apos;%1&apos;%2 е во папката &apos;%3&apos;, во која %4 може да додава или брише датотеки, па на серверот и на сметката во неа не може да им се верува. Одземете го тоа право (Properties, Security на папката) и стартувајте повторно.</translation>
    </message>
    <message>
        <source>The server asked for the sign-in plugin &apos;%1&apos;, which sends the password as it stands; nothing was sent. The programs use it only over an encrypted connection and only when the settings file asks for it (enable-cleartext-plugin, with ssl, ssl-ca and ssl-verify-server-cert). A server that asks for it otherwise may be an impostor listening on its port.</source>
        <translation>Серверот го побара приклучокот за најава &apos;%1&apos;, кој ја испраќа лозинката таква каква што е; ништо не е испратено. Програмите го користат само преку шифрирана врска и само кога датотеката со поставки го бара (enable-cleartext-plugin, со ssl, ssl-ca и ssl-verify-server-cert). Сервер што го бара поинаку може да е измамник што слуша на неговата порта.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; that %2 in the settings file &apos;%3&apos; names %4; whoever may change it chooses the authority or certificate that the connection relies on. Make it and every folder above it writable by its owner alone (chmod go-w), owned by root or by the user who runs the programs, and start again.</source>
        <translation>Датотеката &apos;%1&apos;, која ја наведува %2 во датотеката со поставки &apos;%3&apos;, %4; кој може да ја менува, го избира авторитетот или сертификатот на кој се потпира врската. Нека во неа и во секоја папка над неа запишува само сопственикот (chmod go-w), а сопственик нека е root или корисникот што ги извршува програмите, па стартувајте повторно.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; that %2 in the settings file &apos;%3&apos; names may be written by anyone (%4 may change it); whoever may change it chooses the authority or certificate that the connection relies on. Remove that write right (the file&apos;s Properties, Security) and start again.</source>
        <translation>Во датотеката &apos;%1&apos;, која ја наведува %2 во датотеката со поставки &apos;%3&apos;, може да запишува секој (може да ја менува %4); кој може да ја менува, го избира авторитетот или сертификатот на кој се потпира врската. Одземете го тоа право на запишување (Properties, Security на датотеката) и стартувајте повторно.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; that %2 in the settings file &apos;%3&apos; names is in the folder &apos;%4&apos;, where %5 may add or remove files; whoever may do so chooses the authority or certificate that the connection relies on. Remove that right (the folder&apos;s Properties, Security) and start again.</source>
        <translation>Датотеката &apos;%1&apos;, која ја наведува %2 во датотеката со поставки &apos;%3&apos;, е во папката &apos;%4&apos;, во која %5 може да додава или брише датотеки; кој може тоа, го избира авторитетот или сертификатот на кој се потпира врската. Одземете го тоа право (Properties, Security на папката) и стартувајте повторно.</translation>
    </message>
</context>
<context>
    <name>baza::CommandLine</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Ја прикажува помошта за опциите на командната линија.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Неочекуван аргумент &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>no display to open the window on (DISPLAY is not set); run it in a desktop session, under xvfb-run, or with QT_QPA_PLATFORM=offscreen</source>
        <translation>нема екран на кој би се отворил прозорецот (DISPLAY не е поставен); стартувајте ја програмата во сесија со работна површина, под xvfb-run или со QT_QPA_PLATFORM=offscreen</translation>
    </message>
</context>
<context>
    <name>baza::WindowWaiter</name>
    <message>
        <source>The work is still running; the window cannot be closed until it has finished.</source>
        <translation>Работата сѐ уште трае; прозорецот не може да се затвори додека таа не заврши.</translation>
    </message>
</context>
<context>
    <name>dbupgrade</name>
    <message>
        <source>Reports what an upgrade would do, one line per step, and changes nothing. Exit code 0: nothing to do; 1: something to do; 2: the server cannot be reached or read, or the account cannot see every database.</source>
        <translation>Покажува што би направила надградбата, по еден ред за секој чекор, и ништо не менува. Излезен код 0: нема ништо за правење; 1: има нешто за правење; 2: серверот не може да се достигне или да се прочита, или сметката не ги гледа сите бази.</translation>
    </message>
    <message>
        <source>--check and --run exclude each other; see dbupgrade --help</source>
        <translation>--check и --run не можат да се дадат заедно; видете dbupgrade --help</translation>
    </message>
    <message>
        <source>%1: upgraded to %2 (%3, %4)</source>
        <translation>%1: надградена на %2 (%3, %4)</translation>
    </message>
    <message numerus="yes">
        <source>%n statements run</source>
        <translation>
            <numerusform>извршена %n наредба</numerusform>
            <numerusform>извршени %n наредби</numerusform>
            <numerusform>извршени %n наредби</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n already in place</source>
        <translation>
            <numerusform>%n веќе применета</numerusform>
            <numerusform>%n веќе применети</numerusform>
            <numerusform>%n веќе применети</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, step %2 (%3): %4</source>
        <translation>%1, чекор %2 (%3): %4</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>The account %1 lacks the PROCESS privilege and sees only its own sessions, so whether the application is still open on a workstation could not be checked. The upgrade goes on; a table that another session holds for more than %2 s ends it.</source>
        <translation>Сметката %1 ја нема привилегијата PROCESS и ги гледа само своите сесии, па не можеше да се провери дали апликацијата е сѐ уште отворена на некоја работна станица. Надградбата продолжува; ако друга сесија држи табела подолго од %2 s, надградбата ќе запре.</translation>
    </message>
    <message>
        <source>Another upgrade is running on this server (%1). This one changed nothing; start it again when the other has finished.</source>
        <translation>На овој сервер тече друга надградба (%1). Оваа ништо не промени; стартувајте ја повторно кога другата ќе заврши.</translation>
    </message>
    <message>
        <source>Another upgrade is running on this server. This one changed nothing; start it again when the other has finished.</source>
        <translation>На овој сервер тече друга надградба. Оваа ништо не промени; стартувајте ја повторно кога другата ќе заврши.</translation>
    </message>
    <message>
        <source>The application is still open: the upgrade changes baza, baza1 and test, and other sessions work on them.</source>
        <translation>Апликацијата е сѐ уште отворена: надградбата ги менува baza, baza1 и test, а други сесии работат на нив.</translation>
    </message>
    <message>
        <source>Close the application on those workstations and start the upgrade again. Nothing was changed.</source>
        <translation>Затворете ја апликацијата на тие работни станици и стартувајте ја надградбата повторно. Ништо не е променето.</translation>
    </message>
    <message>
        <source>The table %1 was held for %2 s by another session.</source>
        <translation>Табелата %1 ја држеше друга сесија %2 s.</translation>
    </message>
    <message>
        <source>No other session on the databases is visible to this account.</source>
        <translation>На оваа сметка не ѝ е видлива ниту една друга сесија на базите.</translation>
    </message>
    <message>
        <source>Close the application on those workstations and start the upgrade again; it finishes what this run began.</source>
        <translation>Затворете ја апликацијата на тие работни станици и стартувајте ја надградбата повторно; таа ќе го доврши она што ова извршување го започна.</translation>
    </message>
    <message>
        <source>%1: already at %2</source>
        <translation>%1: веќе е на %2</translation>
    </message>
    <message>
        <source>Sessions on baza, baza1 or test:</source>
        <translation>Сесии на baza, baza1 или test:</translation>
    </message>
    <message>
        <source>The application is still open; an upgrade would not start.</source>
        <translation>Апликацијата е сѐ уште отворена; надградбата не би започнала.</translation>
    </message>
    <message>
        <source>Brings the databases baza and baza1 to release 19.11.04 and puts the staged main program file in place. Without an option it opens its window and upgrades when the operator clicks continue; Esc before that closes it, changes nothing and gives exit code 0.</source>
        <translation>Ги надградува базите baza и baza1 на изданието 19.11.04 и ја поставува подготвената главна програмска датотека на нејзиното место. Без опција го отвора својот прозорец и надградува кога операторот ќе кликне на „продолжи“; Esc пред тоа го затвора прозорецот, ништо не менува и дава излезен код 0.</translation>
    </message>
    <message>
        <source>Upgrades without a window. Exit code 0 when the release was stamped, or the installation was already at it and nothing ran; 1 after an error, or when the upgrade was refused (the application still open, another upgrade running, an account that cannot see every database, a staged main program file that is cut short or cannot replace the main one).</source>
        <translation>Надградува без прозорец. Излезен код 0 кога изданието е запишано или кога инсталацијата веќе го има и ништо не се извршило; 1 по грешка или кога надградбата е одбиена (апликацијата е сѐ уште отворена, тече друга надградба, сметката не ги гледа сите бази, подготвената главна програмска датотека е скратена или не може да ја замени главната).</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>не може да се прочита</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>е празна</translation>
    </message>
    <message>
        <source>does not start as a Windows program (&quot;MZ&quot;)</source>
        <translation>не почнува како програма за Windows („MZ“)</translation>
    </message>
    <message>
        <source>The staged main program file %1 is not a file, so it cannot replace %2. Nothing was changed.</source>
        <translation>Подготвената главна програмска датотека %1 не е датотека, па не може да ја замени %2. Ништо не е променето.</translation>
    </message>
    <message>
        <source>The staged main program file %1 %2: it is not a whole copy of the new main program, so it does not replace %3. Copy the new main program there again and start the upgrade again. Nothing was changed.</source>
        <translation>Подготвената главна програмска датотека %1 %2: таа не е цела копија од новата главна програма, па не ја заменува %3. Ископирајте ја новата главна програма таму уште еднаш и стартувајте ја надградбата повторно. Ништо не е променето.</translation>
    </message>
    <message>
        <source>The main program file %1 cannot be replaced by %2: %3. Close the main application on this PC (and any program that holds the file) and start the upgrade again. Nothing was changed.</source>
        <translation>Главната програмска датотека %1 не може да се замени со %2: %3. Затворете ја главната апликација на овој компјутер (и секоја програма што ја држи датотеката) и стартувајте ја надградбата повторно. Ништо не е променето.</translation>
    </message>
    <message>
        <source>The main application&apos;s folder %1 does not exist, so no main program file was replaced. The upgrade goes on.</source>
        <translation>Папката на главната апликација %1 не постои, па не е заменета ниту една главна програмска датотека. Надградбата продолжува.</translation>
    </message>
    <message>
        <source>The main program file %1 could not be replaced by %2: %3. Both files are as they were.</source>
        <translation>Главната програмска датотека %1 не можеше да се замени со %2: %3. Двете датотеки се такви какви што беа.</translation>
    </message>
    <message>
        <source>The server cannot be reached: start it (or correct the server in the settings file) and start the upgrade again. The steps already done stay done, and the next run goes on from there.</source>
        <translation>Серверот не е достапен: стартувајте го (или поправете го серверот во датотеката со поставки) и стартувајте ја надградбата повторно. Чекорите што се веќе направени остануваат направени, а следното извршување продолжува од таму.</translation>
    </message>
    <message>
        <source>The connection to the server was lost. The steps already done stay done: start the upgrade again once the server runs, and it goes on from where this run stopped.</source>
        <translation>Врската со серверот е прекината. Чекорите што се веќе направени остануваат направени: стартувајте ја надградбата повторно кога серверот ќе работи, и таа ќе продолжи од таму каде што запре ова извршување.</translation>
    </message>
    <message>
        <source>The server refused the account or its password: correct them in the settings file and start the upgrade again. The steps already done stay done, and the next run goes on from there.</source>
        <translation>Серверот ја одби сметката или нејзината лозинка: поправете ги во датотеката со поставки и стартувајте ја надградбата повторно. Чекорите што се веќе направени остануваат направени, а следното извршување продолжува од таму.</translation>
    </message>
    <message>
        <source>%1, step %2 (%3): in place, %4</source>
        <translation>%1, чекор %2 (%3): веќе направен, %4</translation>
    </message>
</context>
<context>
    <name>personsedit</name>
    <message>
        <source>Edits the persons (lica) of the database baza: the users of the main application.</source>
        <translation>Ги уредува лицата (lica) во базата baza: корисниците на главната апликација.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Your changes are kept in the window: press &quot;запиши&quot; again once the server runs.</source>
        <translation>Серверот не е достапен. Вашите промени се чуваат во прозорецот: притиснете „запиши“ повторно кога серверот ќе работи.</translation>
    </message>
    <message>
        <source>The server cannot be reached: start it (or correct the server in the settings file), then close this program and start it again.</source>
        <translation>Серверот не е достапен: стартувајте го (или поправете го серверот во датотеката со поставки), потоа затворете ја оваа програма и стартувајте ја повторно.</translation>
    </message>
    <message>
        <source>The connection to the server was lost. Your changes are kept in the window: press &quot;запиши&quot; again to save them.</source>
        <translation>Врската со серверот е прекината. Вашите промени се чуваат во прозорецот: притиснете „запиши“ повторно за да се запишат.</translation>
    </message>
    <message>
        <source>The connection to the server was lost: close this program and start it again once the server runs.</source>
        <translation>Врската со серверот е прекината: затворете ја оваа програма и стартувајте ја повторно кога серверот ќе работи.</translation>
    </message>
    <message>
        <source>The server refused the account or its password. Your changes are kept in the window: correct the settings file, then press &quot;запиши&quot; again.</source>
        <translation>Серверот ја одби сметката или нејзината лозинка. Вашите промени се чуваат во прозорецот: поправете ја датотеката со поставки, па притиснете „запиши“ повторно.</translation>
    </message>
    <message>
        <source>The server refused the account or its password: correct them in the settings file, then close this program and start it again.</source>
        <translation>Серверот ја одби сметката или нејзината лозинка: поправете ги во датотеката со поставки, потоа затворете ја оваа програма и стартувајте ја повторно.</translation>
    </message>
    <message numerus="yes">
        <source>Unsaved changes: %n.</source>
        <translation>
            <numerusform>Има %n незапишана промена.</numerusform>
            <numerusform>Има %n незапишани промени.</numerusform>
            <numerusform>Има %n незапишани промени.</numerusform>
        </translation>
    </message>
    <message>
        <source>Refreshing will discard it. Refresh the list?</source>
        <translation>Освежувањето ќе ја отфрли. Да се освежи списокот?</translation>
    </message>
    <message>
        <source>Refreshing will discard them. Refresh the list?</source>
        <translation>Освежувањето ќе ги отфрли. Да се освежи списокот?</translation>
    </message>
    <message>
        <source>Closing will discard it. Close the window?</source>
        <translation>Затворањето ќе ја отфрли. Да се затвори прозорецот?</translation>
    </message>
    <message>
        <source>Closing will discard them. Close the window?</source>
        <translation>Затворањето ќе ги отфрли. Да се затвори прозорецот?</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Потврда</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Не</translation>
    </message>
    <message>
        <source>Refresh this person only</source>
        <translation>Освежи го само ова лице</translation>
    </message>
    <message>
        <source>The person was changed by another user.</source>
        <translation>Лицето е променето од друг корисник.</translation>
    </message>
    <message>
        <source>To see what the other user saved, choose “%1” in the grid&apos;s menu; to keep their version without looking, choose “%2”. The other changes stay, and “%3” writes them. “%4” discards every unsaved change.</source>
        <translation>За да го видите она што го запиша другиот корисник, изберете „%1“ во менито на табелата; за да ја задржите неговата верзија без да ја гледате, изберете „%2“. Останатите промени остануваат и „%3“ ги запишува. „%4“ ги отфрла сите незапишани промени.</translation>
    </message>
    <message>
        <source>Another session has held the table lica for more than %1 s, so the save stopped.</source>
        <translation>Табелата lica ја држи друга сесија подолго од %1 s, па записот запре.</translation>
    </message>
    <message>
        <source>This account sees no other session on baza.</source>
        <translation>Оваа сметка не гледа друга сесија на baza.</translation>
    </message>
    <message>
        <source>Sessions on baza:</source>
        <translation>Сесии на baza:</translation>
    </message>
    <message>
        <source>No unsaved change is lost; once the session frees the table, press “%1” again.</source>
        <translation>Ниту една незапишана промена не е изгубена; кога сесијата ќе ја ослободи табелата, притиснете „%1“ повторно.</translation>
    </message>
    <message>
        <source>The changes are written, but the list was not read anew; press “%1” again.</source>
        <translation>Промените се запишани, но списокот не е прочитан одново; притиснете „%1“ повторно.</translation>
    </message>
    <message>
        <source>The connection to the server broke while this new person was being written, and the table now holds a person with other values under their number (%1): either another user changed them, or another person was given that number. Which of the two cannot be told.</source>
        <translation>Врската со серверот прекина додека се запишуваше ова ново лице, а во табелата под неговиот број (%1) сега стои лице со други податоци: или друг корисник го променил, или бројот го доби друго лице. Не може да се утврди кое од двете.</translation>
    </message>
    <message>
        <source>The connection to the server broke while this new person was being written, and the table holds no person under their number (%1), though that number has been given: another user may have deleted them.</source>
        <translation>Врската со серверот прекина додека се запишуваше ова ново лице, а во табелата нема лице под неговиот број (%1), иако тој број е веќе даден: можеби друг корисник го избришал.</translation>
    </message>
    <message>
        <source>The connection to the server broke while this person was being written, and the server is still running that statement, so whether it was written cannot be told.</source>
        <translation>Врската со серверот прекина додека се запишуваше ова лице, а серверот сѐ уште ја извршува таа наредба, па не може да се утврди дали е запишано.</translation>
    </message>
    <message>
        <source>The change is kept unsaved. Choose “%1” in the grid&apos;s menu to see what the table holds, or “%2” to drop this change. The other changes stay, and “%3” writes them.</source>
        <translation>Промената се чува незапишана. Изберете „%1“ во менито на табелата за да видите што стои во табелата, или „%2“ за да ја отфрлите оваа промена. Останатите промени остануваат и „%3“ ги запишува.</translation>
    </message>
</context>
<context>
    <name>tariffload</name>
    <message>
        <source>Loads the 2019 customs tariff into tarifi of baza and, where the server has it, baza1. Without options it loads the official list %1 from %2.</source>
        <translation>Ја вчитува царинската тарифа за 2019 во tarifi на baza и, каде што серверот ја има, на baza1. Без опции ја вчитува официјалната листа %1 од %2.</translation>
    </message>
    <message>
        <source>Loads the tariff list FILE (tab-separated or CSV).</source>
        <translation>Ја вчитува тарифната листа FILE (полиња одделени со табулатор, или CSV).</translation>
    </message>
    <message>
        <source>Loads the generated sample list %1, made up to the shape of the 2019 list: for trying the program, never for a real installation.</source>
        <translation>Ја вчитува генерираната примерна листа %1, направена по обликот на листата за 2019: за пробување на програмата, никогаш за вистинска инсталација.</translation>
    </message>
    <message>
        <source>--data and --sample exclude each other; give one</source>
        <translation>--data и --sample не можат да се дадат заедно; дајте само едната</translation>
    </message>
    <message>
        <source>Cannot read the tariff data file %1: %2</source>
        <translation>Датотеката со тарифни податоци %1 не може да се прочита: %2</translation>
    </message>
    <message>
        <source>a directory</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>именувана цевка (FIFO)</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>знаковен уред</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>блоковски уред</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>сокет</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не е обична датотека</translation>
    </message>
    <message>
        <source>Tariff data file %1 is %2, not a file; only a regular file is read as a tariff list</source>
        <translation>Датотеката со тарифни податоци %1 е %2, а не датотека; како тарифна листа се чита само обична датотека</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 бајти</translation>
    </message>
    <message>
        <source>%1 bytes (%2 MiB)</source>
        <translation>%1 бајти (%2 MiB)</translation>
    </message>
    <message>
        <source>Tariff data file %1 is %2; the 2019 list is about 300 KB (10705 lines), and a file over %3 is not read</source>
        <translation>Датотеката со тарифни податоци %1 има %2; листата за 2019 има околу 300 KB (10705 реда), а датотека поголема од %3 не се чита</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which is not there (%2)</source>
        <translation>таа е симболична врска кон %1, која не постои (%2)</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Нема таква датотека или папка</translation>
    </message>
    <message>
        <source>larger than %1</source>
        <translation>повеќе од %1</translation>
    </message>
    <message>
        <source>Tariff data file %1 %2; the list is read as plain text: save it as plain text (UTF-8 or ANSI) and load that file</source>
        <translation>Датотеката со тарифни податоци %1 %2; листата се чита како обичен текст: зачувајте ја како обичен текст (UTF-8 или ANSI) и вчитајте ја таа датотека</translation>
    </message>
    <message>
        <source>is %1 text (it starts with the %1 byte-order mark)</source>
        <translation>е текст во %1 (почнува со ознаката за редослед на бајти на %1)</translation>
    </message>
    <message>
        <source>%1 of its first %2 bytes are NUL</source>
        <translation>%1 од нејзините први %2 бајти се NUL</translation>
    </message>
    <message>
        <source>looks like %1 text without a byte-order mark (%2)</source>
        <translation>изгледа како текст во %1 без ознака за редослед на бајти (%2)</translation>
    </message>
    <message>
        <source>is not text (%1)</source>
        <translation>не е текст (%1)</translation>
    </message>
    <message>
        <source>its session is not visible to this account</source>
        <translation>неговата сесија не е видлива за оваа сметка</translation>
    </message>
    <message>
        <source>Another tariff load is running on this server (%1); this start changes nothing. Start tariffload again once that load has ended</source>
        <translation>На овој сервер тече друго вчитување на тарифата (%1); ова стартување ништо не менува. Стартувајте го tariffload повторно откако ќе заврши тоа вчитување</translation>
    </message>
    <message>
        <source>Not enough memory to read the tariff data file %1</source>
        <translation>Нема доволно меморија за читање на датотеката со тарифни податоци %1</translation>
    </message>
    <message>
        <source>Tariff data file %1, line %2: %3</source>
        <translation>Датотека со тарифни податоци %1, ред %2: %3</translation>
    </message>
    <message>
        <source>code &apos;%1&apos; is not ten digits</source>
        <translation>шифрата &apos;%1&apos; не е од десет цифри</translation>
    </message>
    <message>
        <source>code %1 does not follow %2 in ascending order</source>
        <translation>шифрата %1 не доаѓа по %2 по растечки редослед</translation>
    </message>
    <message>
        <source>unit &apos;%1&apos; is not three upper-case letters</source>
        <translation>единицата мерка &apos;%1&apos; не е од три големи букви</translation>
    </message>
    <message>
        <source>rate &apos;%1&apos; is not a number from 0 to 99.99 with at most 2 decimals</source>
        <translation>стапката &apos;%1&apos; не е број од 0 до 99,99 со најмногу 2 децимали</translation>
    </message>
    <message>
        <source>VAT rate &apos;%1&apos; is not a whole number from 0 to 255</source>
        <translation>стапката на ДДВ &apos;%1&apos; не е цел број од 0 до 255</translation>
    </message>
    <message>
        <source>Tariff data file %1 holds no tariff lines</source>
        <translation>Датотеката со тарифни податоци %1 нема ниту еден тарифен ред</translation>
    </message>
    <message>
        <source>Tariff data file %1, line %2: the last line has no line break; the file looks cut off</source>
        <translation>Датотека со тарифни податоци %1, ред %2: последниот ред нема крај на ред; датотеката изгледа скратена</translation>
    </message>
    <message>
        <source>Tariff data file %1, line %2: VAT rate %3 is not one of the 2019 rates 18 and 5</source>
        <translation>Датотека со тарифни податоци %1, ред %2: стапката на ДДВ %3 не е ниту една од стапките за 2019, 18 и 5</translation>
    </message>
    <message>
        <source>Tariff data file %1 holds %2 tariff lines, not the %3 of the 2019 list; the file looks cut off or is not that list</source>
        <translation>Датотеката со тарифни податоци %1 има %2 тарифни реда, а не %3 колку што има листата за 2019; датотеката изгледа скратена или не е таа листа</translation>
    </message>
    <message>
        <source>tabs</source>
        <translation>табулатори</translation>
    </message>
    <message>
        <source>a quoted field is not closed</source>
        <translation>поле во наводници не е затворено</translation>
    </message>
    <message>
        <source>text after the closing quote of field %1</source>
        <translation>текст по завршните наводници на полето %1</translation>
    </message>
    <message>
        <source>the line is empty; empty lines are left out only at the end of the file</source>
        <translation>редот е празен; празни редови се прескокнуваат само на крајот на датотеката</translation>
    </message>
    <message>
        <source>expected 4 fields separated by %1, found %2</source>
        <translation>се очекуваат 4 полиња одделени со %1, а има %2</translation>
    </message>
    <message>
        <source>The sample tariff list is not there: looked for %1</source>
        <translation>Примерната тарифна листа ја нема: барана е %1</translation>
    </message>
    <message>
        <source>No tariff list to load: the official 2019 list is not there (looked for %1). Put the official list there, or name a list with --data FILE, or load the generated sample list, which is not the official one, with --sample</source>
        <translation>Нема тарифна листа за вчитување: официјалната листа за 2019 ја нема (барана е %1). Ставете ја официјалната листа таму, наведете листа со --data FILE или вчитајте ја генерираната примерна листа, која не е официјалната, со --sample</translation>
    </message>
    <message>
        <source>Loads without a window and without a display; messages go to standard error, never to a box. Exit code 0 when both databases are loaded (now or before); 1 after an error, a refused list or settings file, or another load running; 2 when the server cannot be reached.</source>
        <translation>Вчитува без прозорец и без екран; пораките одат на стандардниот излез за грешки, никогаш во прозорче. Излезен код 0 кога двете бази се вчитани (сега или претходно); 1 по грешка, одбиена листа или датотека со поставки или кога тече друго вчитување; 2 кога серверот не може да се достигне.</translation>
    </message>
    <message>
        <source>%1: 2019 tariff loaded</source>
        <translation>%1: тарифата за 2019 е вчитана</translation>
    </message>
    <message>
        <source>%1: 2019 tariff already loaded</source>
        <translation>%1: тарифата за 2019 веќе беше вчитана</translation>
    </message>
    <message>
        <source>The server cannot be reached: start it (or correct the server in the settings file) and start tariffload again.</source>
        <translation>Серверот не е достапен: стартувајте го (или поправете го серверот во датотеката со поставки) и стартувајте го tariffload повторно.</translation>
    </message>
    <message>
        <source>The connection to the server was lost: start tariffload again once the server runs.</source>
        <translation>Врската со серверот е прекината: стартувајте го tariffload повторно кога серверот ќе работи.</translation>
    </message>
    <message>
        <source>The server refused the account or its password: correct them in the settings file and start tariffload again.</source>
        <translation>Серверот ја одби сметката или нејзината лозинка: поправете ги во датотеката со поставки и стартувајте го tariffload повторно.</translation>
    </message>
    <message>
        <source>staged</source>
        <translation>привремената табела пополнета</translation>
    </message>
    <message>
        <source>columns added</source>
        <translation>колоните додадени</translation>
    </message>
    <message>
        <source>2018 values saved</source>
        <translation>вредностите од 2018 зачувани</translation>
    </message>
    <message>
        <source>merged</source>
        <translation>спојено</translation>
    </message>
    <message>
        <source>staging dropped</source>
        <translation>привремената табела избришана</translation>
    </message>
    <message>
        <source>%1, %2 (%3): %4 s</source>
        <translation>%1, %2 (%3): %4 s</translation>
    </message>
</context>
</TS>
