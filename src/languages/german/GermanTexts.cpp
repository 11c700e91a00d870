// German texts of KivFTP, by number. This file is UTF-8; the build
// compiles its strings to Windows-1252 (-fexec-charset), the code page the
// library reports through its character set byte 0 (ANSI).
// Texts ending in a blank are followed directly by a name; "%s" and "%d" are
// filled in by the program.
#include "languages/LanguagePack.h"

namespace languages {
namespace {

static_assert(sizeof("ä") == 2, "the German texts must be compiled to Windows-1252");

constexpr Text kTexts[] = {
    {2, "Serververwaltung"},

    // File menu
    {200, "Datei"},
    {201, "Verbinden"},
    {202, "Trennen"},
    {203, "FTP-Adresse öffnen..."},
    {204, "Beenden"},

    // Command menu and the pane pop-up menus
    {210, "Befehle"},
    {211, "Herunterladen"},
    {212, "Hochladen"},
    {213, "Abbrechen"},
    {214, "Aktualisieren"},
    {215, "Als Text anzeigen"},
    {216, "Bearbeiten"},
    {217, "Löschen"},
    {218, "Umbenennen"},
    {219, "Attribute..."},
    {220, "Neuer Ordner..."},
    {221, "Benutzerbefehle"},
    {222, "Befehl ausführen..."},
    {223, "Ordnerinformationen"},
    {224, "Dateinamen kopieren"},
    {225, "Ordnerliste speichern..."},

    // Bookmarks menu
    {230, "Lesezeichen"},
    {231, "Serververwaltung..."},

    // Settings menu
    {240, "Einstellungen"},
    {241, "Optionen..."},
    {242, "Skins..."},
    {243, "Sprache..."},

    // Help menu
    {250, "Hilfe"},
    {251, "Weitere Skins holen"},
    {252, "KivFTP im Web besuchen"},
    {253, "Dem Autor schreiben"},
    {254, "Über KivFTP"},

    // Transfer queue pop-up menu
    {280, "Ganz nach oben"},
    {281, "Nach oben"},
    {282, "Nach unten"},
    {283, "Ganz nach unten"},
    {284, "Aus der Warteschlange entfernen"},
    {285, "Lokalen Namen kopieren"},
    {286, "Entfernten Namen kopieren"},

    {290, "Filter..."},

    // Session states, status bar and log lines
    {300, "Verbindung wird aufgebaut"},
    {301, "Verbunden"},
    {302, "Getrennt"},
    {303, "Nicht verbunden"},
    {304, "Hochladen"},
    {305, "Fortsetzen"},
    {306, "Hochladen unterbrochen, neuer Versuch"},
    {307, "Herunterladen unterbrochen, neuer Versuch"},
    {308, "Herunterladen"},
    {309, "Ordner umbenennen"},
    {310, "Datei umbenennen"},
    {311, "Neuer Name für "},
    {312, "Ordner"},
    {313, "Datei"},
    {314, "Umbenennen"},
    {315, "Neuer Ordner"},
    {316, "Ordner anlegen"},
    {317, "Name des neuen Ordners:"},
    {318, "Ordner wird angelegt"},
    {319, "Ordner wird gewechselt"},
    {320, "Vorgang abgebrochen, die Verbindung wurde geschlossen"},
    {321, "Liste aus dem Zwischenspeicher (gespeichert "},
    {322, "Liste empfangen"},
    {323, "Anmeldung fehlgeschlagen bei "},
    {324, "Verbindung wird getrennt"},
    {325, "Ordner wird entfernt"},
    {326, "Datei wird gelöscht"},
    {327, "vergangen"},
    {328, "verbleibend"},
    {329, "Ordnerliste wird gelesen"},
    {330, "Befehl wird gesendet"},
    {331, "Lokalen Ordner anlegen"},
    {332, "Ordner konnte nicht angelegt werden:"},

    // Skins, local rename, start-up and questions
    {350, "Skin kann nicht geladen werden:"},
    {351, "skin.ini fehlt, der Skin Default wird verwendet"},
    {352, "Lokalen Ordner umbenennen"},
    {353, "Lokale Datei umbenennen"},
    {354, "Lokaler Ordner wird umbenannt:"},
    {355, "Lokale Datei wird umbenannt:"},
    {356, "ist bereits vorhanden. Ersetzen?"},
    {357, "Ordner"},
    {358, "Datei"},
    {359, "Name bereits vergeben"},
    {361, "Umbenennen fehlgeschlagen:"},
    {362, "Ordner wird angelegt"},
    {363, "Löschen"},
    {364, "Befehl läuft"},
    {365, "Sitzung begonnen"},
    {366, "Ereignisse werden auch geschrieben in"},
    {367, "Netzwerkbibliothek:"},
    {368, "KivFTP"},
    {369, "Sie sind verbunden. Diese Verbindung trennen und mit dem neuen Server verbinden?"},
    {370, "Verbinde mit"},
    {371, "%s konnte nicht mit dem zugeordneten Programm geöffnet werden; die Datei wird als Text geöffnet."},
    {372, "FTP-Adresse öffnen"},
    {373, "Adresse"},
    {374, "Zum Beispiel ftp://benutzer:passwort@host:21/ordner"},

    // Common words
    {400, "als"},
    {401, "Byte/s"},
    {402, "KB/s"},
    {403, "Verbinden"},
    {404, "Host"},
    {405, "Entfernter Ordner"},
    {406, "OK"},
    {407, "Port"},
    {408, "Speichern"},
    {409, "Laden"},
    {410, "Filtername"},
    {411, "Masken"},
    {412, "Gespeicherte Filter"},
    {413, "Byte"},
    {414, "KB"},
    {415, "MB"},

    // Sorting the panes
    {450, "Sortieren"},
    {451, "Nach Name"},
    {452, "Nach Erweiterung"},
    {453, "Nach Größe"},
    {460, "Aufsteigend"},
    {461, "Absteigend"},

    // Site manager
    {500, "Server"},
    {501, "Bezeichnung"},
    {502, "Benutzer"},
    {503, "Passwort"},
    {504, "Host"},
    {505, "Port"},
    {506, "Entfernter Ordner"},
    {507, "Lokaler Ordner"},
    {508, "Schließen"},
    {509, "Löschen"},
    {510, "Importieren"},
    {511, "Verbinden"},
    {512, "Neuer FTP-Server"},
    {513, "Neue Website"},
    {514, "Neue Trennlinie"},
    {515, "Neuer Server"},
    {516, "----------------"},
    {517, "Den Ordner mit allem Inhalt löschen"},
    {518, "Den Eintrag löschen"},
    {519, "Lesezeichen löschen"},

    // Selecting by mask in the panes
    {520, "Entfernte Dateien auswählen"},
    {521, "Auswahl entfernter Dateien aufheben"},
    {522, "Lokale Dateien auswählen"},
    {523, "Auswahl lokaler Dateien aufheben"},
    {524, "Maske"},
    {525, "Passende Einträge werden ausgewählt, zum Beispiel *.zip;*.txt"},
    {526, "Passende Einträge werden abgewählt, zum Beispiel *.zip;*.txt"},

    // The file exists: resume dialog
    {550, "Übertragen"},
    {551, "unter neuem Namen:"},
    {552, "Neuen Namen eingeben und die Eingabetaste drücken; Esc bricht ab."},
    {553, "Die Datei ist bereits vorhanden. Was soll geschehen mit"},
    {554, "Fortsetzen"},
    {555, "Überschreiben"},
    {556, "Überspringen"},
    {557, "Abbrechen"},
    {558, "Für alle Dateien"},
    {559, "Umbenennen"},

    // Toolbar (the Connect button is 403)
    {600, "Trennen"},
    {601, "Hochladen"},
    {602, "Herunterladen"},
    {603, "Abbrechen"},
    {604, "Aktualisieren"},
    {605, "Löschen"},
    {606, "Neuer Ordner"},
    {607, "Anzeigen"},
    {608, "Umbenennen"},
    {609, "Skins"},
    {610, "Beenden"},

    // Settings dialog; the page names must differ from one another
    {700, "Einstellungen"},
    {710, "Allgemein"},
    {711, "In den Infobereich minimieren"},
    {712, "Nach Verbindungsabbruch neu verbinden"},
    {713, "Passwort für anonyme Anmeldung"},
    {714, "Mauszeiger des Skins verwenden"},
    {715, "Indexdateien automatisch laden"},
    {716, "Größte automatisch geladene Indexdatei (KB, 0 = unbegrenzt)"},
    {717, "Blockgröße beim Übertragen (Byte)"},
    {718, "Verbindungsversuche"},
    {719, "Verbindung aufrechterhalten"},
    {720, "Bestätigungen"},
    {721, "Vor dem Löschen fragen"},
    {722, "Vor dem Trennen einer Verbindung fragen"},
    {723, "Vor Übertragungen per Ziehen und Ablegen fragen"},
    {724, "Vor Übertragungen mit F5 fragen"},
    {730, "Übernehmen"},
    {740, "Schließen"},
    {750, "Skins"},
    {760, "Sprache"},
    {761, "Sprache von KivFTP wählen:"},
    {770, "Auf die Vorschau klicken, um sie in voller Größe zu sehen"},
    {780, "Proxy"},
    {781, "Über einen Proxy verbinden"},
    {782, "Proxy-Host"},
    {783, "Proxy-Port"},
    {790, "Filter"},
    {791, "Lokale Ordner"},
    {792, "Lokale Dateien"},
    {793, "Entfernte Ordner"},
    {794, "Entfernte Dateien"},
    {795, "Angezeigt werden nur passende Einträge. Masken mit ; trennen, zum Beispiel *.txt;*.zip"},
    {796, "Filter speichern"},
    {797, "Filter laden"},

    // Permissions dialog
    {800, "Attribute"},
    {801, "Schreibgeschützt"},
    {802, "Archiv"},
    {803, "Versteckt"},
    {804, "System"},
    {805, "Besitzer"},
    {806, "Gruppe"},
    {807, "Andere"},
    {808, "Lesen"},
    {809, "Schreiben"},
    {810, "Ausführen"},
    {811, "Dateiattribute"},
    {812, "Zugriffsrechte"},
    {813, "Unentschiedene Kästchen lassen jeden Eintrag, wie er ist."},

    // Folder information
    {900, "Ordnerinformationen"},
    {901, "Lokal"},
    {902, "Entfernt"},
    {903, "Lokaler Ordner"},
    {904, "Entfernter Ordner"},
    {905, "Gesamt"},
    {906, "Ausgewählt"},
    {907, "Ordner"},
    {908, "Dateien"},

    {950, "Webbrowser"},

    // Questions before deleting and transferring; the viewer
    {1000, "Die ausgewählten lokalen Dateien und Ordner löschen?"},
    {1001, "Die ausgewählten Dateien und Ordner auf dem Server löschen?"},
    {1002, "Die ausgewählten Dateien hochladen?"},
    {1003, "Die ausgewählten Dateien herunterladen?"},
    {1004, "Die Indexdatei ist %d KB groß. Trotzdem laden?"},
    {1005, "Betrachter"},

    // Settings: user commands and transfer pages
    {1700, "Benutzerbefehle"},
    {1701, "Bezeichnung"},
    {1702, "Befehl"},
    {1703, "Befehle werden genau so an den Server gesendet, wie sie eingegeben sind."},
    {1704, "Ausführen über das Menü Befehle oder mit Strg+1 bis Strg+9."},
    {1710, "Übertragung"},
    {1711, "Automatisch"},
    {1712, "Text (ASCII)"},
    {1713, "Binär"},
    {1714, "Als Text übertragene Dateien:"},
    // Texts of the window front
    {3000, "&Wiederherstellen"},                        // the tray menu
    {3001, "System"},
    {3002, "UNIX"},
    {3003, "Windows"},
    {3004, "Festlegen..."},
    {3005, "Übergeordneter Ordner"},
    {3006, "Dateinamen kopieren"},
    {3007, "Skin"},
    {3008, "Sprache"},

    // Proxy choice and SOCKS proxy
    {3100, "Verbindung über den SOCKS-Proxy"},
    {3101, "Verbindungsart"},
    {3102, "Direkt"},
    {3103, "FTP-Proxy"},
    {3104, "SOCKS 4"},
    {3105, "SOCKS 4A"},
    {3106, "SOCKS 5"},
    {3107, "SOCKS-Host"},
    {3108, "SOCKS-Port"},
    {3109, "SOCKS-Benutzer"},
    {3110, "SOCKS-Passwort"},

    // Übertragungen: abgelehnte Ordner, Textmodus, unvollständige und wiederholte Übertragungen
    {3200, "Der Ordner %s konnte nicht geöffnet werden (%s): nichts, was für ihn ansteht, läuft anderswo"},
    {3201, "%s wird als Text übertragen, seine Größe hier weicht von der auf dem Server ab: es wird von vorn übertragen"},
    {3202, "%s kann nicht fortgesetzt werden: die lokale Datei ist größer als die entfernte"},
    {3203, "%s kann nicht fortgesetzt werden: die entfernte Datei ist größer als die lokale"},
    {3204, "%s ist unvollständig: %s von %s Bytes sind angekommen"},
    {3205, "%s: %s Bytes sind angekommen, die Auflistung zeigt %s; sie ist vielleicht veraltet"},
    {3206, "%s: die lokale Datei kann nicht geschrieben werden: %s"},
    {3207, "%s: die lokale Datei kann nicht gelesen werden: %s"},
    {3208, "Neuer Versuch mit %s in %s s"},
    {3209, "%s aufgegeben nach %s Versuchen, die nichts übertragen haben: %s"},
    {3210, "%s: der Server hat die Übertragung beendet mit: %s"},
    {3211, "Passiver Modus"},
    {3212, "%s passt nicht zur Datei auf dem Server: %s Bytes sind angekommen, der Server hat %s"},

    // ftp-Adressen und der Zwischenspeicher der Listen
    {3300, "Die Adresse ist nicht verwendbar:"},
    {3301, "es ist keine ftp-Adresse"},
    {3302, "sie nennt keinen Rechner"},
    {3303, "der Port ist keine Zahl von 1 bis 65535"},
    {3304, "eine IPv6-Adresse steht in eckigen Klammern, etwa ftp://[::1]:21/"},
    {3305, "ein Steuerzeichen im Benutzernamen, Kennwort oder Rechnernamen"},
    {3306, "Liste zu groß für den Zwischenspeicher, Bytes:"},

    // Answers of the yes/no box
    {3400, "Ja"},
    {3401, "Nein"},

    // Site manager, quick-connect bar and settings
    {3500, "Fehler beim Anlegen des Ordners !"},
    {3501, "Fehler beim Anlegen des Servers !"},
    {3502, "Der Port muss eine Zahl von 1 bis 65535 sein. Nicht übernommen:"},
    {3503, "Lokalen Ordner wählen"},
    {3504, "Eigene von KivFTP (kivftp@)"},
    {3505, "Eigene Kennung"},
    {3506, "Hinzufügen"},
    {3507, "Leeren"},
    {3508, "Maskenliste"},
    {3509, "Der Skin ließ sich nicht laden; der bisherige bleibt:"},
    {3510, "Die Sprachbibliothek ließ sich nicht laden; die bisherige Sprache bleibt:"},
    {3511, "Indexdateien"},
    {3512, "Maske"},
    {3513, "Masken zum Laden eingeben, zum Beispiel *.txt;*.log"},
    {3514, "Die Serverliste war beschädigt; geladen ist, was lesbar war, das Original liegt in"},

    // The local pane
    {3600, "Lokaler Ordner nicht lesbar: "},    // + folder + ": " + the system's words
    {3700, "Diese Seite kann hier nicht angezeigt werden: %s\n\rIm Webbrowser des Desktops öffnen?"},
    {3701, "%s wurde gespeichert. Zurück nach %s hochladen und die Datei auf dem Server ersetzen?"},
    {3702, "Die bearbeitete Kopie wurde nicht hochgeladen; sie liegt unter %s"},
    {3703, "Webseiten"},
    {3704, "lokale Seiten hier; Webseiten im Browser des Desktops"},
    {3705, "QtWebEngine läuft nicht als root mit eingeschaltetem Sandkasten"},

    // Verschlüsselte Verbindungen (FTP über TLS)
    {4000, "Verschlüsselte Verbindung:"},
    {4001, "%s hat früher TLS verwendet, jetzt wurde AUTH TLS abgelehnt. Die Verbindung wurde abgelehnt: wählen Sie \"Unverschlüsseltes FTP (unsicher)\" für diese Site, um ohne Verschlüsselung zu verbinden"},
    {4002, "unsicher"},
    {4003, "Das Zertifikat von %s hat sich GEÄNDERT, seit Sie ihm vertraut haben. Vertraut: %s Jetzt: %s. Die Verbindung wurde abgelehnt"},
    {4004, "Zertifikat nicht vertrauenswürdig (%s): %s"},
    {4005, "Explizites TLS verlangen"},
    {4006, "Explizites TLS, wenn verfügbar"},
    {4007, "Implizites TLS"},
    {4008, "Unverschlüsseltes FTP (unsicher)"},
    {4009, "Unbekanntes Zertifikat"},
    {4010, "Verschlüsselung"},
    {4011, "Grund"},
    {4012, "SHA-256-Fingerabdruck"},
    {4013, "Inhaber"},
    {4014, "Aussteller"},
    {4015, "Gültig"},
    {4016, "Einmal vertrauen"},
    {4017, "Immer vertrauen"},
    {4018, "Abbrechen"},
    {4019, "Vertraute Zertifikate"},
    {4020, "Als TLS bekannte Hosts"},
    {4021, "Vergessen"},
    {4022, "TLS fehlgeschlagen"},
    {4023, "[TLS]"},
    // Fehlerhafte und feindliche Server: unfertige Kopien, Grenzen, Antwortzeit
    {4100, "%s enthält hier %s der %s Bytes des Servers: es ist keine fertige Kopie"},
    {4101, "Die Liste von %s wurde bei %s Bytes in %s Zeilen angehalten, mehr als eine Liste haben darf: nichts davon wird behalten"},
    {4102, "Die Indexdatei %s wurde bei %s Bytes angehalten, mehr als die Liste angab: sie wird nicht verwendet"},
    {4103, "Antwortzeit"},
    {4104, "Sekunden, 0 = unbegrenzt"},
    {4105, "%s hat Begrüßung und Anmeldung nicht in %s s abgeschlossen"},
    // Window traps and keyboard
    {4200, "\"%s\" auf dem Server löschen?"},
    {4201, "Diese %s Einträge auf dem Server löschen?"},
    {4202, "\"%s\" auf diesem Computer löschen?"},
    {4203, "Diese %s Einträge auf diesem Computer löschen?"},
    {4204, "... und %s weitere"},
    {4205, "Kann nicht in den Ordner %s wechseln: %s"},
    {4206, "Dieser Computer: %s Bytes"},
    {4207, "Server: %s Bytes"},
    {4250, "Keine Verbindung zu %s: die Verbindung wurde abgewiesen"},
    {4251, "Keine Verbindung zu %s: Zeitüberschreitung"},
    {4252, "Keine Verbindung zu %s: der Name wurde nicht gefunden"},
    {4253, "Anmeldung bei %s fehlgeschlagen: der Server antwortete %s"},
    {4254, "Keine Verbindung zu %s: %s"},
    {4255, "Die Verbindung zu %s ist abgebrochen"},
    {4256, "%s ist unvollständig: die Verbindung ist abgebrochen. F5 setzt die Übertragung fort"},
    {4257, "Neue Verbindung zu %s in %s s (Versuch %s von %s)"},
    {4258, "Keine neue Verbindung zu %s; Versuche: %s"},
    {4259, "%s von %s Übertragungen fehlgeschlagen: %s"},
    {4260, "Der Server hat den Befehl abgelehnt: %s"},
    {4261, "%s fehlgeschlagen: %s"},
    {4262, "%s fehlgeschlagen"},
    {4263, "Wieder verbunden mit %s; die Warteschlange läuft weiter"},
    // Remote listings
    {4300, "Listenzeile nicht gelesen:"},
    {4301, "weitere Listenzeilen nicht gelesen:"},
    {4302, "Listenzeilen nicht gelesen"},
    // ---- the keyring ----
    {4500, "Kennwörter der Server in den Schlüsselbund des Desktops verschoben:"},
    {4501, "Ein Kennwort blieb in bookmarks.dat; der Schlüsselbund nahm es nicht an:"},
    {4502, "Kennwörter der Server im Schlüsselbund des Desktops aufbewahren"},
    {4503, "Der Schlüsselbund des Desktops hält die Kennwörter; bookmarks.dat hat leere Felder."},
    {4504, "Kein Schlüsselbund in Gebrauch, die Kennwörter bleiben in bookmarks.dat:"},
    {4505, "Der Schlüsselbund ist ausgeschaltet: die Kennwörter stehen in bookmarks.dat."},
    {4506, "Der Desktop wird nach seinem Schlüsselbund gefragt..."},
    {4507, "Die Kennwörter aus dem Schlüsselbund zurück in bookmarks.dat schreiben?"},
    {4508, "Kennwörter zurück in bookmarks.dat geschrieben:"},
    {4509, "Ein Kennwort konnte nicht aus dem Schlüsselbund geholt werden:"},
};
static_assert(IsStrictlyAscending(kTexts));

// The File menu has no key of its own.
constexpr MenuKey kMenuKeys[] = {
    {200, Alt('D')},  // Datei
    {210, Alt('B')},  // Befehle
    {230, Alt('L')},  // Lesezeichen
    {240, Alt('E')},  // Einstellungen
    {250, Alt('H')},  // Hilfe
};

}  // namespace

extern const LanguagePack kLanguagePack = {
    "Deutsch",
    "KivFTP deutsche Texte",
    0,  // ANSI (Windows-1252)
    kTexts, std::size(kTexts),
    kMenuKeys, std::size(kMenuKeys),
};

}  // namespace languages
