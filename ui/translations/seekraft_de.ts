<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Core</name>
    <message>
        <source>file changed since the search was left alone</source>
        <translation>Datei, die sich seit der Suche geändert hat, blieb unangetastet</translation>
    </message>
    <message>
        <source>files changed since the search were left alone</source>
        <translation>Dateien, die sich seit der Suche geändert haben, blieben unangetastet</translation>
    </message>
    <message>
        <source>encrypted or unreadable archive entry was passed over</source>
        <translation>verschlüsselter oder unlesbarer Archiveintrag wurde übergangen</translation>
    </message>
    <message>
        <source>encrypted or unreadable archive entries were passed over</source>
        <translation>verschlüsselte oder unlesbare Archiveinträge wurden übergangen</translation>
    </message>
    <message>
        <source>name that could not be kept was passed over</source>
        <translation>Name, der nicht erhalten werden konnte, wurde übergangen</translation>
    </message>
    <message>
        <source>names that could not be kept were passed over</source>
        <translation>Namen, die nicht erhalten werden konnten, wurden übergangen</translation>
    </message>
    <message>
        <source>file was not overwritten and stays: another hard link shows its data</source>
        <translation>Datei wurde nicht überschrieben und bleibt: ein anderer harter Link zeigt ihre Daten</translation>
    </message>
    <message>
        <source>files were not overwritten and stay: other hard links show their data</source>
        <translation>Dateien wurden nicht überschrieben und bleiben: andere harte Links zeigen ihre Daten</translation>
    </message>
    <message>
        <source>file was deleted without overwriting: another hard link shows its data</source>
        <translation>Datei wurde ohne Überschreiben gelöscht: ein anderer harter Link zeigt ihre Daten</translation>
    </message>
    <message>
        <source>files were deleted without overwriting: other hard links show their data</source>
        <translation>Dateien wurden ohne Überschreiben gelöscht: andere harte Links zeigen ihre Daten</translation>
    </message>
    <message>
        <source>archive entry refused as too large was left out</source>
        <translation>Archiveintrag wurde als zu groß abgewiesen und ausgelassen</translation>
    </message>
    <message>
        <source>archive entries refused as too large were left out</source>
        <translation>Archiveinträge wurden als zu groß abgewiesen und ausgelassen</translation>
    </message>
    <message>
        <source>replaced</source>
        <translation>ersetzt</translation>
    </message>
    <message>
        <source>already shares the kept file's data</source>
        <translation>teilt die Daten der behaltenen Datei schon</translation>
    </message>
    <message>
        <source>inside an archive</source>
        <translation>in einem Archiv</translation>
    </message>
    <message>
        <source>path too long for the list</source>
        <translation>Pfad zu lang für die Liste</translation>
    </message>
    <message>
        <source>no longer there</source>
        <translation>nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>changed since the search</source>
        <translation>seit der Suche geändert</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>nicht lesbar</translation>
    </message>
    <message>
        <source>on another file system than the kept file</source>
        <translation>auf einem anderen Dateisystem als die behaltene Datei</translation>
    </message>
    <message>
        <source>read-only file</source>
        <translation>schreibgeschützte Datei</translation>
    </message>
    <message>
        <source>read-only folder</source>
        <translation>schreibgeschützter Ordner</translation>
    </message>
    <message>
        <source>the file system cannot clone it</source>
        <translation>das Dateisystem kann sie nicht klonen</translation>
    </message>
    <message>
        <source>the kept file has too many hard links</source>
        <translation>die behaltene Datei hat zu viele harte Links</translation>
    </message>
    <message>
        <source>its owner cannot be kept</source>
        <translation>ihr Besitzer kann nicht erhalten bleiben</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>Delete?</source>
        <translation>Löschen?</translation>
    </message>
    <message>
        <source>Combining found files...</source>
        <translation>Gefundene Dateien werden zusammengeführt...</translation>
    </message>
    <message>
        <source>Searching files...</source>
        <translation>Dateien werden gesucht...</translation>
    </message>
    <message>
        <source>Searching Files...</source>
        <translation>Dateien werden gesucht...</translation>
    </message>
    <message>
        <source>Searching duplicate files...</source>
        <translation>Doppelte Dateien werden gesucht...</translation>
    </message>
    <message>
        <source>Searching Text...</source>
        <translation>Text wird gesucht...</translation>
    </message>
    <message>
        <source>Copy Files</source>
        <translation>Dateien kopieren</translation>
    </message>
    <message>
        <source>Move Files</source>
        <translation>Dateien verschieben</translation>
    </message>
    <message>
        <source>Files copied:</source>
        <translation>Kopierte Dateien:</translation>
    </message>
    <message>
        <source>Files moved:</source>
        <translation>Verschobene Dateien:</translation>
    </message>
    <message>
        <source>Files not copied:</source>
        <translation>Nicht kopierte Dateien:</translation>
    </message>
    <message>
        <source>Files not moved:</source>
        <translation>Nicht verschobene Dateien:</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Move</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>Selecting entries...</source>
        <translation>Einträge werden ausgewählt...</translation>
    </message>
    <message>
        <source>Selecting Files:</source>
        <translation>Dateien werden ausgewählt:</translation>
    </message>
    <message>
        <source>-&gt; Right-click into the list to see all options.</source>
        <translation>-&gt; Rechtsklick in die Liste zeigt alle Möglichkeiten.</translation>
    </message>
    <message>
        <source>Sorting, please wait...</source>
        <translation>Wird sortiert, bitte warten...</translation>
    </message>
    <message>
        <source> File</source>
        <translation> Datei</translation>
    </message>
    <message>
        <source> Folder</source>
        <translation> Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Attrib.</source>
        <translation>Attr.</translation>
    </message>
    <message>
        <source>NOTE on Find Duplicate File function and file deletions:</source>
        <translation>HINWEIS zur Suche nach doppelten Dateien und zum Löschen:</translation>
    </message>
    <message>
        <source>Please note that although Seekraft can find duplicate files either by content and/or name, it has no means of determining which files can be safely deleted. The same applies to moving and renaming files: a program or document may need the very copy you remove. It is recommended that you make a backup of your files before deleting them.</source>
        <translation>Seekraft findet doppelte Dateien nach Inhalt und/oder Namen, kann aber nicht beurteilen, welche Dateien sich gefahrlos löschen lassen. Dasselbe gilt für das Verschieben und Umbenennen: Ein Programm oder Dokument braucht vielleicht genau die Kopie, die Sie entfernen. Sichern Sie Ihre Dateien, bevor Sie sie löschen.</translation>
    </message>
</context>
<context>
    <name>CriterionLayout</name>
    <message>
        <source>Can&amp;cel</source>
        <translation>Ab&amp;brechen</translation>
    </message>
    <message>
        <source>between</source>
        <translation>zwischen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Specific file modification date/time</source>
        <translation>Bestimmtes Änderungsdatum/-uhrzeit</translation>
    </message>
    <message>
        <source>after</source>
        <translation>nach</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>gleich</translation>
    </message>
    <message>
        <source>before</source>
        <translation>vor</translation>
    </message>
    <message>
        <source>File modification date/time range</source>
        <translation>Zeitraum des Änderungsdatums</translation>
    </message>
    <message>
        <source>Ignore file modification date</source>
        <translation>Änderungsdatum übergehen</translation>
    </message>
    <message>
        <source>Specific file size</source>
        <translation>Bestimmte Dateigröße</translation>
    </message>
    <message>
        <source>larger</source>
        <translation>größer</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>gleich</translation>
    </message>
    <message>
        <source>smaller</source>
        <translation>kleiner</translation>
    </message>
    <message>
        <source>File size range</source>
        <translation>Bereich der Dateigröße</translation>
    </message>
    <message>
        <source>Ignore file size</source>
        <translation>Dateigröße übergehen</translation>
    </message>
    <message>
        <source>O&amp;K</source>
        <translation>O&amp;K</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>Max. number of Drives/folders reached (%d)</source>
        <translation>Höchstzahl an Laufwerken/Ordnern erreicht (%d)</translation>
    </message>
    <message>
        <source>Smaller than 0 bytes doesn't make any sense...</source>
        <extracomment>Msg::SizeBelowZero</extracomment>
        <translation>Kleiner als 0 Bytes ergibt keinen Sinn...</translation>
    </message>
    <message>
        <source>Size needs to be equal or larger</source>
        <extracomment>Msg::UpperSizeTooSmall</extracomment>
        <translation>Die Größe muss gleich oder größer sein</translation>
    </message>
    <message>
        <source>Date needs to be equal or later</source>
        <extracomment>Msg::LastDateTooEarly</extracomment>
        <translation>Das Datum muss gleich oder später sein</translation>
    </message>
    <message>
        <source>No files found.</source>
        <extracomment>Msg::NoFilesFound</extracomment>
        <translation>Keine Dateien gefunden.</translation>
    </message>
    <message>
        <source>%s - Cannot open %s.</source>
        <extracomment>Msg::CannotOpen</extracomment>
        <translation>%s - %s kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Enter and select at least one drive/folder to be searched.</source>
        <extracomment>Msg::NoFolderChosen</extracomment>
        <translation>Mindestens ein zu durchsuchendes Laufwerk/einen Ordner eingeben und wählen.</translation>
    </message>
    <message>
        <source>Enter a name.</source>
        <extracomment>Msg::EnterName</extracomment>
        <translation>Einen Namen eingeben.</translation>
    </message>
    <message>
        <source>Max. number of parameter names reached.</source>
        <extracomment>Msg::TooManyParamNames</extracomment>
        <translation>Höchstzahl an Parameternamen erreicht.</translation>
    </message>
    <message>
        <source>Parameters saved.</source>
        <extracomment>Msg::ParamsSaved</extracomment>
        <translation>Parameter gespeichert.</translation>
    </message>
    <message>
        <source>Parameters loaded.</source>
        <extracomment>Msg::ParamsLoaded</extracomment>
        <translation>Parameter geladen.</translation>
    </message>
    <message>
        <source>Cannot delete: %s</source>
        <extracomment>Msg::CannotDelete</extracomment>
        <translation>Löschen nicht möglich: %s</translation>
    </message>
    <message>
        <source>Parameter name doesn't exist.</source>
        <extracomment>Msg::NoSuchParamName</extracomment>
        <translation>Den Parameternamen gibt es nicht.</translation>
    </message>
    <message>
        <source>Sorting found files...</source>
        <extracomment>Msg::SortingFoundFiles</extracomment>
        <translation>Gefundene Dateien werden sortiert...</translation>
    </message>
    <message>
        <source>No duplicate files founds.</source>
        <extracomment>Msg::NoDuplicatesFound</extracomment>
        <translation>Keine doppelten Dateien gefunden.</translation>
    </message>
    <message>
        <source>Comparing files...</source>
        <extracomment>Msg::ComparingFiles</extracomment>
        <translation>Dateien werden verglichen...</translation>
    </message>
    <message>
        <source>Cannot allocate buffers for csame.</source>
        <extracomment>Msg::NoCompareBuffers</extracomment>
        <translation>Puffer für den Vergleich können nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Init. failed.</source>
        <extracomment>Msg::InitFailed</extracomment>
        <translation>Initialisierung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>No text found.</source>
        <extracomment>Msg::NoTextFound</extracomment>
        <translation>Kein Text gefunden.</translation>
    </message>
    <message>
        <source>Enter text to be searched.</source>
        <extracomment>Msg::EnterSearchText</extracomment>
        <translation>Den zu suchenden Text eingeben.</translation>
    </message>
    <message>
        <source>Invalid hex-character entered.</source>
        <extracomment>Msg::InvalidHexCharacter</extracomment>
        <translation>Ungültiges Hex-Zeichen eingegeben.</translation>
    </message>
    <message>
        <source>Hex text has invalid length (needs to even number).</source>
        <extracomment>Msg::OddHexLength</extracomment>
        <translation>Der Hex-Text hat eine ungültige Länge (muss gerade sein).</translation>
    </message>
    <message>
        <source>Comparing files of size:</source>
        <extracomment>Msg::ComparingFilesOfSize</extracomment>
        <translation>Vergleiche Dateien der Größe:</translation>
    </message>
    <message>
        <source>Enter number of lines to be shown.</source>
        <extracomment>Msg::EnterLineCount</extracomment>
        <translation>Anzahl der zu zeigenden Zeilen eingeben.</translation>
    </message>
    <message>
        <source>Searching file of size:</source>
        <extracomment>Msg::SearchingFileOfSize</extracomment>
        <translation>Durchsuche Datei der Größe:</translation>
    </message>
    <message>
        <source>Enter at least a file or a folder name.</source>
        <extracomment>Msg::EnterFileOrFolderName</extracomment>
        <translation>Mindestens einen Datei- oder Ordnernamen eingeben.</translation>
    </message>
    <message>
        <source>Disk is full!</source>
        <extracomment>Msg::DiskFull</extracomment>
        <translation>Datenträger ist voll!</translation>
    </message>
    <message>
        <source>Please select at least one file.</source>
        <extracomment>Msg::SelectAFile</extracomment>
        <translation>Bitte mindestens eine Datei auswählen.</translation>
    </message>
    <message>
        <source>Please enter or select target folder.</source>
        <extracomment>Msg::EnterTargetFolder</extracomment>
        <translation>Bitte einen Zielordner eingeben oder wählen.</translation>
    </message>
    <message>
        <source>Cannot write into selected folder.</source>
        <extracomment>Msg::CannotWriteFolder</extracomment>
        <translation>In den gewählten Ordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Cannot create target folder.</source>
        <extracomment>Msg::CannotCreateTargetFolder</extracomment>
        <translation>Der Zielordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Please select a drive or folder.</source>
        <extracomment>Msg::SelectDriveOrFolder</extracomment>
        <translation>Bitte ein Laufwerk oder einen Ordner wählen.</translation>
    </message>
    <message>
        <source>Sorting could take a long time, sort list?</source>
        <extracomment>Msg::AskSortLongList</extracomment>
        <translation>Das Sortieren kann lange dauern. Liste sortieren?</translation>
    </message>
    <message>
        <source>Folders does not exist or cannot be accessed.</source>
        <extracomment>Msg::FolderNotAccessible</extracomment>
        <translation>Ordner gibt es nicht oder sie sind nicht zugänglich.</translation>
    </message>
    <message>
        <source>Error in sorting file (TSameFilesThread.Execute)</source>
        <extracomment>Msg::SortBySizeFailed
----------
Msg::SortByNameFailed</extracomment>
        <translation>Fehler beim Sortieren der Datei (TSameFilesThread.Execute)</translation>
    </message>
    <message>
        <source>Cannot allocate memory in TText.Go</source>
        <extracomment>Msg::NoTextSearchMemory</extracomment>
        <translation>Kein Speicher in TText.Go</translation>
    </message>
    <message>
        <source>Save Parameters</source>
        <extracomment>Msg::SaveParamsCaption</extracomment>
        <translation>Parameter speichern</translation>
    </message>
    <message>
        <source>Load Parameters</source>
        <extracomment>Msg::LoadParamsCaption</extracomment>
        <translation>Parameter laden</translation>
    </message>
    <message>
        <source>File saved.</source>
        <extracomment>Msg::FileSaved</extracomment>
        <translation>Datei gespeichert.</translation>
    </message>
    <message>
        <source>File not saved.</source>
        <extracomment>Msg::FileNotSaved</extracomment>
        <translation>Datei nicht gespeichert.</translation>
    </message>
    <message>
        <source>Must be on same drive.</source>
        <extracomment>Msg::MustBeOnSameDrive</extracomment>
        <translation>Muss auf demselben Laufwerk liegen.</translation>
    </message>
    <message>
        <source>directory</source>
        <extracomment>Msg::WordDirectory</extracomment>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>file</source>
        <extracomment>Msg::WordFile</extracomment>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Deleted files: %d, size: %s</source>
        <extracomment>Msg::DeletedFilesAndSize</extracomment>
        <translation>Gelöschte Dateien: %d, Größe: %s</translation>
    </message>
    <message>
        <source>Cannot rename this file.</source>
        <extracomment>Msg::CannotRename</extracomment>
        <translation>Diese Datei kann nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>Deleted files:</source>
        <extracomment>Msg::DeletedFiles</extracomment>
        <translation>Gelöschte Dateien:</translation>
    </message>
    <message>
        <source>Seekraft cannot search in this folder.</source>
        <extracomment>Msg::CannotSearchFolder</extracomment>
        <translation>Seekraft kann in diesem Ordner nicht suchen.</translation>
    </message>
    <message>
        <source>Target folder does not exist, create it?</source>
        <extracomment>Msg::AskCreateTargetFolder</extracomment>
        <translation>Den Zielordner gibt es nicht. Anlegen?</translation>
    </message>
    <message>
        <source>Enter and select at least one source folder.</source>
        <extracomment>Msg::NoSourceFolderChosen</extracomment>
        <translation>Mindestens einen Quellordner eingeben und wählen.</translation>
    </message>
    <message>
        <source>Enter and select at least one search folder.</source>
        <extracomment>Msg::NoSearchFolderChosen</extracomment>
        <translation>Mindestens einen Suchordner eingeben und wählen.</translation>
    </message>
    <message>
        <source>Search folder %s and excluded folder %s are contradicting.</source>
        <extracomment>Msg::FolderContradiction</extracomment>
        <translation>Suchordner %s und ausgeschlossener Ordner %s widersprechen sich.</translation>
    </message>
    <message>
        <source>Search file %s and excluded file %s are contradicting.</source>
        <extracomment>Msg::MaskContradiction</extracomment>
        <translation>Suchdatei %s und ausgeschlossene Datei %s widersprechen sich.</translation>
    </message>
    <message>
        <source>Search file %s and excluded file %s are contradicting (from Options-Window).</source>
        <extracomment>Msg::TextMaskContradiction</extracomment>
        <translation>Suchdatei %s und ausgeschlossene Datei %s widersprechen sich (aus den Optionen).</translation>
    </message>
    <message>
        <source>Source file filter %s and Exclude file %s are contradicting.</source>
        <extracomment>Msg::SourceMaskContradiction</extracomment>
        <translation>Quelldateifilter %s und ausgeschlossene Datei %s widersprechen sich.</translation>
    </message>
</context>
<context>
    <name>PageSections</name>
    <message>
        <source>Add Drive or Folder</source>
        <translation>Laufwerk oder Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Remove selected entry</source>
        <translation>Ausgewählten Eintrag entfernen</translation>
    </message>
</context>
<context>
    <name>QtShell</name>
    <message>
        <source>No program could open "%1".</source>
        <translation>Kein Programm konnte "%1" öffnen.</translation>
    </message>
</context>
<context>
    <name>SizeCriterionDialog</name>
    <message>
        <source>Bytes</source>
        <translation>Bytes</translation>
    </message>
</context>
<context>
    <name>SysInfoPanel</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>* not available *</source>
        <translation>* nicht verfügbar *</translation>
    </message>
    <message>
        <source> - (counting...)</source>
        <translation> - (wird gezählt...)</translation>
    </message>
    <message>
        <source>Operating System:</source>
        <translation>Betriebssystem:</translation>
    </message>
    <message>
        <source>Kernel Directory:</source>
        <translation>Kernel-Ordner:</translation>
    </message>
    <message>
        <source>System Directory:</source>
        <translation>Systemordner:</translation>
    </message>
    <message>
        <source>Internet Cache:</source>
        <translation>Internet-Cache:</translation>
    </message>
    <message>
        <source>Temp Directory:</source>
        <translation>Temporärer Ordner:</translation>
    </message>
</context>
<context>
    <name>skr::AboutDialog</name>
    <message>
        <source>About Seekraft</source>
        <translation>Über Seekraft</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Finds files, duplicate files and text in files.
Built with Qt %1.</source>
        <translation>Findet Dateien, doppelte Dateien und Text in Dateien.
Gebaut mit Qt %1.</translation>
    </message>
</context>
<context>
    <name>skr::CopyDialog</name>
    <message>
        <source>Target folder:</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source>Enter or select target folder for selected files.</source>
        <translation>Zielordner für die ausgewählten Dateien eingeben oder wählen.</translation>
    </message>
    <message>
        <source>Add Drive or Folder</source>
        <translation>Laufwerk oder Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Keep directory structure</source>
        <translation>Ordnerstruktur beibehalten</translation>
    </message>
    <message>
        <source>Selected Files:</source>
        <translation>Ausgewählte Dateien:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Target folder</source>
        <translation>Zielordner</translation>
    </message>
</context>
<context>
    <name>skr::DateCriterionDialog</name>
    <message>
        <source>File Modification Date &amp; Time</source>
        <translation>Änderungsdatum und -uhrzeit der Datei</translation>
    </message>
    <message>
        <source>Tip: Leave file time 00:00 if you want to ignore it.</source>
        <translation>Tipp: Uhrzeit 00:00 lassen, wenn sie nicht zählen soll.</translation>
    </message>
    <message>
        <source>Time format is 00-24 (e.g. 22:30 is 10:30pm)</source>
        <translation>Zeitformat 00-24 (z. B. 22:30 ist 10:30 Uhr abends)</translation>
    </message>
</context>
<context>
    <name>skr::DeleteDialog</name>
    <message>
        <source>Delete Files</source>
        <translation>Dateien löschen</translation>
    </message>
    <message>
        <source>All selected files will be deleted.</source>
        <translation>Alle ausgewählten Dateien werden gelöscht.</translation>
    </message>
    <message>
        <source>Selected Files:</source>
        <translation>Ausgewählte Dateien:</translation>
    </message>
    <message>
        <source>Deleted Files:</source>
        <translation>Gelöschte Dateien:</translation>
    </message>
    <message>
        <source>Move deleted files to the trash</source>
        <translation>Gelöschte Dateien in den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Remove empty folders</source>
        <translation>Leere Ordner entfernen</translation>
    </message>
    <message>
        <source>Overwrite deleted files</source>
        <translation>Gelöschte Dateien überschreiben</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This option does &lt;b&gt;&lt;i&gt;not&lt;/i&gt;&lt;/b&gt; work on volumes where no trash folder can be made (read-only media such as CD-ROMs, some external disks and network shares); such files are then left in place.</source>
        <translation>Diese Option wirkt &lt;b&gt;&lt;i&gt;nicht&lt;/i&gt;&lt;/b&gt; auf Datenträgern, auf denen kein Papierkorb angelegt werden kann (schreibgeschützte Medien wie CD-ROMs, manche externen Platten und Netzfreigaben); solche Dateien bleiben dann, wo sie sind.</translation>
    </message>
</context>
<context>
    <name>skr::DisksPage</name>
    <message>
        <source>Only show hard disks</source>
        <translation>Nur Festplatten zeigen</translation>
    </message>
    <message>
        <source>Auto-refresh every minute</source>
        <translation>Jede Minute aktualisieren</translation>
    </message>
    <message>
        <source>Ignore CD/DVD drives</source>
        <translation>CD/DVD-Laufwerke übergehen</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>Kapazität</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Filesystem</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Volume Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>largest files in </source>
        <translation>größte Dateien in </translation>
    </message>
    <message>
        <source>* Please select a drive/folder *</source>
        <translation>* Bitte ein Laufwerk/einen Ordner wählen *</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Less than a tenth of the capacity is free.</source>
        <translation>Weniger als ein Zehntel der Kapazität ist frei.</translation>
    </message>
    <message>
        <source>Open drive in file manager</source>
        <translation>Laufwerk im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Eigenschaften...</translation>
    </message>
    <message>
        <source>Note that all Options - Exclusion apply for this function as well. Under Options  - Archives the Find file settings apply.</source>
        <translation>Alle Ausschlüsse der Optionen gelten auch für diese Funktion. Unter Optionen - Archive gelten die Einstellungen der Dateisuche.</translation>
    </message>
</context>
<context>
    <name>skr::DupGroup</name>
    <message>
        <source>Duplicate Files</source>
        <translation>Doppelte Dateien</translation>
    </message>
    <message>
        <source>Same Content</source>
        <translation>Gleicher Inhalt</translation>
    </message>
    <message>
        <source>Same Filename</source>
        <translation>Gleicher Dateiname</translation>
    </message>
    <message>
        <source>Ignore File extension</source>
        <translation>Dateiendung übergehen</translation>
    </message>
    <message>
        <source>Select how you want to determine duplicate files: Same Content finds files which are exactly the same (byte by byte). Same Filename finds files which have the same file name. You can combine both searches (same content and same name).</source>
        <translation>Wählen Sie, woran doppelte Dateien erkannt werden: Gleicher Inhalt findet Dateien, die Byte für Byte gleich sind. Gleicher Dateiname findet Dateien mit demselben Namen. Beide Suchen lassen sich verbinden (gleicher Inhalt und gleicher Name).</translation>
    </message>
</context>
<context>
    <name>skr::DuplicateNote</name>
    <message>
        <source>Don't show again</source>
        <translation>Nicht mehr zeigen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>skr::DuplicateSetSearchPage</name>
    <message>
        <source>SOURCE: Find duplicates of files within these folders</source>
        <translation>QUELLE: Duplikate der Dateien in diesen Ordnern finden</translation>
    </message>
    <message>
        <source>Source File Filters</source>
        <translation>Filter für Quelldateien</translation>
    </message>
    <message>
        <source>SEARCH: Folders to be searched for duplicates of above files</source>
        <translation>SUCHE: Ordner, die nach Duplikaten der obigen Dateien durchsucht werden</translation>
    </message>
    <message>
        <source>Exclude Files</source>
        <translation>Dateien ausschließen</translation>
    </message>
    <message>
        <source>(Applies to Source &amp; Search Folders)</source>
        <translation>(Gilt für Quell- und Suchordner)</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
</context>
<context>
    <name>skr::ExtendedSearchPage</name>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>larger than</source>
        <translation>größer als</translation>
    </message>
    <message>
        <source>smaller than</source>
        <translation>kleiner als</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>gleich</translation>
    </message>
    <message>
        <source>after</source>
        <translation>nach</translation>
    </message>
    <message>
        <source>before</source>
        <translation>vor</translation>
    </message>
    <message>
        <source>between</source>
        <translation>zwischen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>ignored</source>
        <translation>ignoriert</translation>
    </message>
    <message>
        <source>byte(s)</source>
        <translation>Byte(s)</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>The masks are regular expressions of the file name (^ and $ for the whole name)</source>
        <translation>Die Masken sind reguläre Ausdrücke des Dateinamens (^ und $ für den ganzen Namen)</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Excl.</source>
        <translation>Ausschl.</translation>
    </message>
    <message>
        <source>Search Drives/Folders</source>
        <translation>Laufwerke/Ordner durchsuchen</translation>
    </message>
    <message>
        <source>Search Files</source>
        <translation>Dateien suchen</translation>
    </message>
    <message>
        <source>Exclude Drives/Folders</source>
        <translation>Laufwerke/Ordner ausschließen</translation>
    </message>
    <message>
        <source>Exclude Files</source>
        <translation>Dateien ausschließen</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Ändern...</translation>
    </message>
    <message>
        <source>File Attributes</source>
        <translation>Dateiattribute</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>schreibgeschützt</translation>
    </message>
    <message>
        <source>Regular files</source>
        <translation>Normale Dateien</translation>
    </message>
    <message>
        <source>Files the owner cannot write</source>
        <translation>Dateien, die der Eigentümer nicht schreiben kann</translation>
    </message>
    <message>
        <source>Names starting with "."</source>
        <translation>Namen, die mit "." beginnen</translation>
    </message>
    <message>
        <source>Links, devices, pipes and sockets</source>
        <translation>Verknüpfungen, Geräte, Pipes und Sockets</translation>
    </message>
    <message>
        <source>Save/Load Parameters</source>
        <translation>Parameter speichern/laden</translation>
    </message>
    <message>
        <source>Name of a saved set of the parameters of this page</source>
        <translation>Name eines gespeicherten Parametersatzes dieser Seite</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>File Modification Date</source>
        <translation>Änderungsdatum der Datei</translation>
    </message>
    <message>
        <source>Save Parameters</source>
        <translation>Parameter speichern</translation>
    </message>
    <message>
        <source>Load Parameters</source>
        <translation>Parameter laden</translation>
    </message>
    <message>
        <source>Delete Parameters</source>
        <translation>Parameter löschen</translation>
    </message>
    <message>
        <source>Restore default entries</source>
        <translation>Standardeinträge wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
</context>
<context>
    <name>skr::FileConflictQuestion</name>
    <message>
        <source>File details in source directory:</source>
        <translation>Dateiangaben im Quellordner:</translation>
    </message>
    <message>
        <source>File details in target directory:</source>
        <translation>Dateiangaben im Zielordner:</translation>
    </message>
    <message>
        <source>File with the same name exists in the target directory, do you want to overwrite it?</source>
        <translation>Im Zielordner gibt es eine Datei mit demselben Namen. Soll sie überschrieben werden?</translation>
    </message>
</context>
<context>
    <name>skr::FiveAnswerQuestion</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Ja für &amp;alle</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;ein für alle</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>skr::FolderGrid</name>
    <message>
        <source>Drive/Folder</source>
        <translation>Laufwerk/Ordner</translation>
    </message>
    <message>
        <source>Subdir.</source>
        <translation>Unterordner</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Add folders with "Add" or drop them here from a file manager. Double-click a folder to change it.</source>
        <translation>Ordner mit "Hinzufügen" aufnehmen oder aus einem Dateimanager hierher ziehen. Doppelklick auf einen Ordner ändert ihn.</translation>
    </message>
</context>
<context>
    <name>skr::FolderPicker</name>
    <message>
        <source>Directories</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Drive:</source>
        <translation>Laufwerk:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Type a folder and press Enter to tick it</source>
        <translation>Ordner eingeben und mit Enter ankreuzen</translation>
    </message>
    <message>
        <source>Tick</source>
        <translation>Ankreuzen</translation>
    </message>
    <message>
        <source>Tick the folders to add.</source>
        <translation>Die hinzuzufügenden Ordner ankreuzen.</translation>
    </message>
    <message>
        <source>Ticked: </source>
        <translation>Angekreuzt: </translation>
    </message>
</context>
<context>
    <name>skr::FoundFilesPage</name>
    <message>
        <source>The folder %1 does not exist. Choose an existing folder.</source>
        <translation>Den Ordner %1 gibt es nicht. Bitte einen vorhandenen Ordner wählen.</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>-&gt; Right-click into the list to see all available functions.</source>
        <translation>-&gt; Rechtsklick in die Liste zeigt alle Funktionen.</translation>
    </message>
    <message>
        <source>Web-page (*.html)</source>
        <translation>Webseite (*.html)</translation>
    </message>
    <message>
        <source>CSV (comma delimited) (*.csv)</source>
        <translation>CSV (durch Kommas getrennt) (*.csv)</translation>
    </message>
    <message>
        <source>Textfile (*.txt)</source>
        <translation>Textdatei (*.txt)</translation>
    </message>
    <message>
        <source>TAB delimited (*.txt)</source>
        <translation>Durch Tabulatoren getrennt (*.txt)</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Liste speichern</translation>
    </message>
    <message>
        <source>Found Files</source>
        <translation>Gefundene Dateien</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Gesamtgröße</translation>
    </message>
    <message>
        <source>Duplicate Groups</source>
        <translation>Duplikatgruppen</translation>
    </message>
    <message>
        <source>Duplicate Files</source>
        <translation>Doppelte Dateien</translation>
    </message>
    <message>
        <source>Duplicate Size</source>
        <translation>Größe der Duplikate</translation>
    </message>
    <message>
        <source>Deleted Files</source>
        <translation>Gelöschte Dateien</translation>
    </message>
    <message>
        <source>Deleted Size</source>
        <translation>Gelöschte Größe</translation>
    </message>
    <message>
        <source>Found Text</source>
        <translation>Gefundener Text</translation>
    </message>
    <message>
        <source>Selected Files</source>
        <translation>Ausgewählte Dateien</translation>
    </message>
    <message>
        <source>Select in each group all except newest file</source>
        <translation>In jeder Gruppe alle außer der neuesten Datei auswählen</translation>
    </message>
    <message>
        <source>Select in each group all except oldest file</source>
        <translation>In jeder Gruppe alle außer der ältesten Datei auswählen</translation>
    </message>
    <message>
        <source>Select all Files in Folder</source>
        <translation>Alle Dateien im Ordner auswählen</translation>
    </message>
    <message>
        <source>Select all Files NOT in Folder</source>
        <translation>Alle Dateien NICHT im Ordner auswählen</translation>
    </message>
    <message>
        <source>Invert selections</source>
        <translation>Auswahl umkehren</translation>
    </message>
    <message>
        <source>More Selections...</source>
        <translation>Weitere Auswahl...</translation>
    </message>
    <message>
        <source>Open/Run</source>
        <translation>Öffnen/Ausführen</translation>
    </message>
    <message>
        <source>Copy...</source>
        <translation>Kopieren...</translation>
    </message>
    <message>
        <source>Move...</source>
        <translation>Verschieben...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Löschen...</translation>
    </message>
    <message>
        <source>Replace with hard links...</source>
        <translation>Durch harte Links ersetzen...</translation>
    </message>
    <message>
        <source>Replace with clones (copy-on-write)...</source>
        <translation>Durch Klone ersetzen (Copy-on-Write)...</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen...</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Eigenschaften...</translation>
    </message>
    <message>
        <source>Open Folder in File Manager</source>
        <translation>Ordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>List Options...</source>
        <translation>Listenoptionen...</translation>
    </message>
    <message>
        <source>Save List...</source>
        <translation>Liste speichern...</translation>
    </message>
    <message>
        <source>Print List...</source>
        <translation>Liste drucken...</translation>
    </message>
</context>
<context>
    <name>skr::ListOptionsDialog</name>
    <message>
        <source>File list options</source>
        <translation>Optionen der Dateiliste</translation>
    </message>
    <message>
        <source>Cha&amp;nge</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>File List Font:</source>
        <translation>Schrift der Dateiliste:</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Show file size in bytes (e.g. 102,400)</source>
        <translation>Dateigröße in Bytes zeigen (z. B. 102.400)</translation>
    </message>
    <message>
        <source>Show short form file size (e.g. 100K)</source>
        <translation>Dateigröße in Kurzform zeigen (z. B. 100K)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Color 1 for duplicate files group</source>
        <translation>Farbe 1 für Duplikatgruppen</translation>
    </message>
    <message>
        <source>Color 2 for duplicate files group</source>
        <translation>Farbe 2 für Duplikatgruppen</translation>
    </message>
    <message>
        <source>Color of of selected lines</source>
        <translation>Farbe ausgewählter Zeilen</translation>
    </message>
</context>
<context>
    <name>skr::MainWindow</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>About Seekraft...</source>
        <translation>Über Seekraft...</translation>
    </message>
    <message>
        <source>Open Data Folder in File Manager</source>
        <translation>Datenordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Within drives &amp;&amp; folders</source>
        <translation>Innerhalb von Laufwerken &amp;&amp; Ordnern</translation>
    </message>
    <message>
        <source>Against another set of folders</source>
        <translation>Gegen andere Ordner</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>System Information</source>
        <translation>Systeminformationen</translation>
    </message>
    <message>
        <source>Work Directory:</source>
        <translation>Arbeitsordner:</translation>
    </message>
    <message>
        <source>Data Directory:</source>
        <translation>Datenordner:</translation>
    </message>
    <message>
        <source>Double-click: About Seekraft</source>
        <translation>Doppelklick: Über Seekraft</translation>
    </message>
    <message>
        <source>Search Parameters</source>
        <translation>Suchparameter</translation>
    </message>
    <message>
        <source>Ext.Parameters</source>
        <translation>Erw. Parameter</translation>
    </message>
    <message>
        <source>Found Files</source>
        <translation>Gefundene Dateien</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Dup.Files by Set</source>
        <translation>Duplikate nach Satz</translation>
    </message>
    <message>
        <source>Disks Overview</source>
        <translation>Laufwerksübersicht</translation>
    </message>
    <message>
        <source>&amp;Search Files</source>
        <translation>Dateien &amp;suchen</translation>
    </message>
    <message>
        <source>Search &amp;Text</source>
        <translation>&amp;Text suchen</translation>
    </message>
    <message>
        <source>Find &amp;Duplicate Files</source>
        <translation>&amp;Doppelte Dateien finden</translation>
    </message>
    <message>
        <source>Disks &amp;Overview</source>
        <translation>Laufwerks&amp;übersicht</translation>
    </message>
    <message>
        <source>O&amp;ptions</source>
        <translation>O&amp;ptionen</translation>
    </message>
</context>
<context>
    <name>skr::MaskGrid</name>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>The mask %1 was not taken: as an excluded mask it matches &quot;*&quot; or &quot;*.*&quot; and would leave out every file.</source>
        <translation>Die Maske %1 wurde nicht übernommen: als ausgeschlossene Maske passt sie auf &quot;*&quot; oder &quot;*.*&quot; und würde jede Datei auslassen.</translation>
    </message>
</context>
<context>
    <name>skr::OptionsPage</name>
    <message>
        <source>Hidden: names starting with "."</source>
        <translation>Versteckt: Namen, die mit "." beginnen</translation>
    </message>
    <message>
        <source>System: links, devices, pipes and sockets</source>
        <translation>System: Verknüpfungen, Geräte, Pipes und Sockets</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Search inside archives.</source>
        <translation>In Archiven suchen.</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Folders excluded from every search:</source>
        <translation>Von jeder Suche ausgeschlossene Ordner:</translation>
    </message>
    <message>
        <source>Excl.</source>
        <translation>Ausschl.</translation>
    </message>
    <message>
        <source>Files left out of text searches:</source>
        <translation>Von Textsuchen ausgenommene Dateien:</translation>
    </message>
    <message>
        <source>Exclusions</source>
        <translation>Ausschlüsse</translation>
    </message>
    <message>
        <source>Search Files</source>
        <translation>Dateien suchen</translation>
    </message>
    <message>
        <source>Duplicate Files</source>
        <translation>Doppelte Dateien</translation>
    </message>
    <message>
        <source>Search Text</source>
        <translation>Text suchen</translation>
    </message>
    <message>
        <source>Show search progress. Disabling this options will make searches slightly faster.</source>
        <translation>Suchfortschritt zeigen. Ohne diese Option sind Suchen etwas schneller.</translation>
    </message>
    <message>
        <source>Show found files in progress window</source>
        <translation>Gefundene Dateien im Fortschrittsfenster zeigen</translation>
    </message>
    <message>
        <source>Exclude hidden files/folders from searches.</source>
        <translation>Versteckte Dateien/Ordner von Suchen ausschließen.</translation>
    </message>
    <message>
        <source>Exclude system files/folders from searches.</source>
        <translation>Systemdateien/-ordner von Suchen ausschließen.</translation>
    </message>
    <message>
        <source>Ignore zero-length files in all functions.</source>
        <translation>Dateien der Länge null in allen Funktionen übergehen.</translation>
    </message>
    <message>
        <source>Search folder names (for File Search function).</source>
        <translation>Ordnernamen durchsuchen (für die Dateisuche).</translation>
    </message>
    <message>
        <source>Minimize to System Tray</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
    <message>
        <source>Enable multi-threaded file search</source>
        <translation>Dateisuche mit mehreren Threads</translation>
    </message>
    <message>
        <source>Search inside archives.  Disabling this option will make searches faster but obviously won't find files within archives. You can fine-tune archive searches in the list below.</source>
        <translation>In Archiven suchen. Ohne diese Option sind Suchen schneller, finden aber natürlich keine Dateien in Archiven. In der Liste unten lässt sich die Suche in Archiven genauer einstellen.</translation>
    </message>
    <message>
        <source>Disabling this option will make searches faster but obviously won't find files within archives. You can fine-tune archive searches in the list below.</source>
        <translation>Ohne diese Option sind Suchen schneller, finden aber natürlich keine Dateien in Archiven. In der Liste unten lässt sich die Suche in Archiven genauer einstellen.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Restore ALL previous settings</source>
        <translation>ALLE vorigen Einstellungen wiederherstellen</translation>
    </message>
</context>
<context>
    <name>skr::ProgressWindow</name>
    <message>
        <source>Searching Text:</source>
        <translation>Gesuchter Text:</translation>
    </message>
    <message>
        <source>Found Text:</source>
        <translation>Gefundener Text:</translation>
    </message>
    <message>
        <source>Found Files:</source>
        <translation>Gefundene Dateien:</translation>
    </message>
    <message>
        <source>Searched Directories:</source>
        <translation>Durchsuchte Ordner:</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Main Window</source>
        <translation>Hauptfenster</translation>
    </message>
    <message>
        <source>Option to show progress is disabled.</source>
        <translation>Die Fortschrittsanzeige ist abgeschaltet.</translation>
    </message>
    <message>
        <source> File</source>
        <translation> Datei</translation>
    </message>
    <message>
        <source> Folder</source>
        <translation> Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Search stopped.</source>
        <translation>Suche gestoppt.</translation>
    </message>
</context>
<context>
    <name>skr::PropertiesDialog</name>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
</context>
<context>
    <name>skr::RenameDialog</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Rename file:</source>
        <translation>Datei umbenennen:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>In:</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>Can&amp;cel</source>
        <translation>Ab&amp;brechen</translation>
    </message>
</context>
<context>
    <name>skr::SelectionsDialog</name>
    <message>
        <source>Selections</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Keep current selections</source>
        <translation>Bisherige Auswahl behalten</translation>
    </message>
    <message>
        <source>Selections:</source>
        <translation>Ausgewählt:</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Auswählen</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>&amp;STOP</source>
        <translation>&amp;STOPP</translation>
    </message>
    <message>
        <source>You can select entries either by matching file name or folder name. Wildcards * and ? can be used. You can also combine selections by entereing a filename and a directory name.</source>
        <translation>Einträge lassen sich nach Datei- oder Ordnernamen auswählen. Die Platzhalter * und ? sind erlaubt. Mit einem Datei- und einem Ordnernamen zugleich lassen sich beide verbinden.</translation>
    </message>
</context>
<context>
    <name>skr::SimpleSearchPage</name>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Drives/Folders to be searched</source>
        <translation>Zu durchsuchende Laufwerke/Ordner</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>File name to search for. Wildcards: * any run of characters, ? one character. A name without wildcards finds every file whose name contains it.</source>
        <translation>Gesuchter Dateiname. Platzhalter: * beliebig viele Zeichen, ? ein Zeichen. Ein Name ohne Platzhalter findet jede Datei, deren Name ihn enthält.</translation>
    </message>
</context>
<context>
    <name>skr::SizeCriterionDialog</name>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
</context>
<context>
    <name>skr::SmallProgress</name>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>skr::SplashScreen</name>
    <message>
        <source>Reading disk details, please wait....</source>
        <translation>Laufwerksangaben werden gelesen, bitte warten....</translation>
    </message>
</context>
<context>
    <name>skr::TextGroup</name>
    <message>
        <source>Text to be searched</source>
        <translation>Zu suchender Text</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Ändern...</translation>
    </message>
    <message>
        <source>* click on change to enter text *</source>
        <translation>* auf Ändern klicken, um Text einzugeben *</translation>
    </message>
    <message>
        <source> (Hex)</source>
        <translation> (Hex)</translation>
    </message>
</context>
<context>
    <name>skr::TextOptionsDialog</name>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>The text is a regular expression, matched in each line (no back-references or look-around)</source>
        <translation>Der Text ist ein regulärer Ausdruck, in jeder Zeile gesucht (ohne Rückverweise und Vorausschau)</translation>
    </message>
    <message>
        <source>Text Search</source>
        <translation>Textsuche</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Hex codes</source>
        <translation>Hex-Codes</translation>
    </message>
    <message>
        <source>Select this option if you want to enter hex codes</source>
        <translation>Diese Option wählen, um Hex-Codes einzugeben</translation>
    </message>
    <message>
        <source>Fast Text Search</source>
        <translation>Schnelle Textsuche</translation>
    </message>
    <message>
        <source>Fastest search. Some of the other options will not be available.</source>
        <translation>Schnellste Suche. Einige der anderen Optionen stehen dann nicht zur Verfügung.</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Perform a case-sensitive search</source>
        <translation>Groß- und Kleinschreibung unterscheiden</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>First occurrence in each file only</source>
        <translation>Nur das erste Vorkommen in jeder Datei</translation>
    </message>
    <message>
        <source>Stop search within a file as soon as text is found, makes searches faster.</source>
        <translation>Die Suche in einer Datei endet beim ersten Fund; das macht Suchen schneller.</translation>
    </message>
    <message>
        <source>This option will make searches faster.</source>
        <translation>Diese Option macht Suchen schneller.</translation>
    </message>
    <message>
        <source>Show found line</source>
        <translation>Gefundene Zeile zeigen</translation>
    </message>
    <message>
        <source>Show line number</source>
        <translation>Zeilennummer zeigen</translation>
    </message>
    <message>
        <source>Shows line numbers, may not be accurate for non-text files.</source>
        <translation>Zeigt Zeilennummern; bei Nicht-Textdateien können sie ungenau sein.</translation>
    </message>
    <message>
        <source>Lines shown before text location (max. 9)</source>
        <translation>Gezeigte Zeilen vor der Fundstelle (max. 9)</translation>
    </message>
    <message>
        <source>Lines shown after text location (max. 9)</source>
        <translation>Gezeigte Zeilen nach der Fundstelle (max. 9)</translation>
    </message>
</context>
<context>
    <name>skr::ReplaceDuplicatesDialog</name>
    <message>
        <source>Replace with Hard Links</source>
        <translation>Durch harte Links ersetzen</translation>
    </message>
    <message>
        <source>Replace with Clones</source>
        <translation>Durch Klone ersetzen</translation>
    </message>
    <message>
        <source>In each group, the selected files become hard links of the file that is kept: every name stays, and all of them name one file. A change made through one name shows under every name, and every name has the kept file's owner, permissions and modification time.</source>
        <translation>In jeder Gruppe werden die ausgewählten Dateien zu harten Links der behaltenen Datei: Jeder Name bleibt, und alle benennen dieselbe Datei. Eine Änderung über einen Namen zeigt sich unter jedem Namen, und jeder Name hat Besitzer, Rechte und Änderungszeit der behaltenen Datei.</translation>
    </message>
    <message>
        <source>In each group, the selected files become copy-on-write clones of the file that is kept: every name stays a file of its own, with its own owner, permissions and modification time, and shares the kept file's blocks until one of them is changed. Only some file systems can clone (XFS with reflink, Btrfs, bcachefs, OCFS2); elsewhere the files are skipped.</source>
        <translation>In jeder Gruppe werden die ausgewählten Dateien zu Klonen (Copy-on-Write) der behaltenen Datei: Jeder Name bleibt eine eigene Datei mit eigenem Besitzer, eigenen Rechten und eigener Änderungszeit und teilt die Blöcke der behaltenen Datei, bis eine von beiden geändert wird. Nur manche Dateisysteme können klonen (XFS mit Reflink, Btrfs, bcachefs, OCFS2); anderswo werden die Dateien übersprungen.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Files to replace:</source>
        <translation>Zu ersetzende Dateien:</translation>
    </message>
    <message>
        <source>Space to gain (at most):</source>
        <translation>Zu gewinnender Platz (höchstens):</translation>
    </message>
    <message>
        <source>Files replaced:</source>
        <translation>Ersetzte Dateien:</translation>
    </message>
    <message>
        <source>Space gained:</source>
        <translation>Gewonnener Platz:</translation>
    </message>
    <message>
        <source>Files skipped:</source>
        <translation>Übersprungene Dateien:</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>... and %1 more groups</source>
        <translation>... und %1 weitere Gruppen</translation>
    </message>
    <message>
        <source>(no file that can be kept)</source>
        <translation>(keine Datei, die behalten werden kann)</translation>
    </message>
    <message>
        <source>Keeps: %1</source>
        <translation>Behält: %1</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Files to replace: %1, space to gain: %2, files skipped: %3</source>
        <translation>Zu ersetzende Dateien: %1, zu gewinnender Platz: %2, übersprungene Dateien: %3</translation>
    </message>
    <message>
        <source>Files replaced: %1, space gained: %2, files skipped: %3</source>
        <translation>Ersetzte Dateien: %1, gewonnener Platz: %2, übersprungene Dateien: %3</translation>
    </message>
    <message>
        <source>; stopped</source>
        <translation>; angehalten</translation>
    </message>
</context>
</TS>