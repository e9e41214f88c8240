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
    <name>dbupgrade</name>
    <message>
        <source>Brings the databases baza and baza1 to release 19.11.04. Without an option it opens its window and upgrades when the operator clicks continue.</source>
        <translation>Ги надградува базите baza и baza1 на изданието 19.11.04. Без опција го отвора својот прозорец и надградува кога операторот ќе кликне на „продолжи“.</translation>
    </message>
    <message>
        <source>Reports what an upgrade would do, one line per step, and changes nothing. Exit code 0: nothing to do; 1: something to do; 2: the server cannot be reached or read, or the account cannot see every database.</source>
        <translation>Покажува што би направила надградбата, по еден ред за секој чекор, и ништо не менува. Излезен код 0: нема ништо за правење; 1: има нешто за правење; 2: серверот не може да се достигне или да се прочита, или сметката не ги гледа сите бази.</translation>
    </message>
    <message>
        <source>Upgrades without a window. Exit code 0 when the release was stamped, or the installation was already at it and nothing ran; 1 after an error, or when the upgrade was refused (the application still open, another upgrade running, an account that cannot see every database).</source>
        <translation>Надградува без прозорец. Излезен код 0 кога изданието е запишано или кога инсталацијата веќе го има и ништо не се извршило; 1 по грешка или кога надградбата е одбиена (апликацијата е сѐ уште отворена, тече друга надградба, сметката не ги гледа сите бази).</translation>
    </message>
    <message>
        <source>--check and --run exclude each other; see dbupgrade --help</source>
        <translation>--check и --run не можат да се дадат заедно; видете dbupgrade --help</translation>
    </message>
</context>
<context>
    <name>personsedit</name>
    <message>
        <source>Edits the persons (lica) of the database baza: the users of the main application.</source>
        <translation>Ги уредува лицата (lica) во базата baza: корисниците на главната апликација.</translation>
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
</context>
</TS>
