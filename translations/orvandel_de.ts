<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CPrintTvw</name>
    <message>
        <source>Nothing to print!</source>
        <translation>Nichts zu drucken!</translation>
    </message>
    <message>
        <source>-Page %1-</source>
        <translation>-Seite %1-</translation>
    </message>
</context>
<context>
    <name>ChecksumStatusLine</name>
    <message>
        <source>The checksums could not be stored: %1</source>
        <translation>Die Prüfsummen konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Checksums stopped: 1 file was read; the disk is marked as not fully checksummed.</source>
        <translation>Prüfsummen abgebrochen: 1 Datei wurde gelesen; der Datenträger ist als nicht vollständig mit Prüfsummen versehen markiert.</translation>
    </message>
    <message numerus="yes">
        <source>Checksums stopped: %n files were read; the disk is marked as not fully checksummed.</source>
        <translation>
            <numerusform>Prüfsummen abgebrochen: %n Datei wurde gelesen; der Datenträger ist als nicht vollständig mit Prüfsummen versehen markiert.</numerusform>
            <numerusform>Prüfsummen abgebrochen: %n Dateien wurden gelesen; der Datenträger ist als nicht vollständig mit Prüfsummen versehen markiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Checksums of 1 more file stored; every file has one now.</source>
        <translation>Prüfsumme von 1 weiteren Datei gespeichert; jede Datei hat jetzt eine.</translation>
    </message>
    <message numerus="yes">
        <source>Checksums of %n more files stored; every file has one now.</source>
        <translation>
            <numerusform>Prüfsumme von %n weiteren Datei gespeichert; jede Datei hat jetzt eine.</numerusform>
            <numerusform>Prüfsummen von %n weiteren Dateien gespeichert; jede Datei hat jetzt eine.</numerusform>
        </translation>
    </message>
    <message>
        <source>Checksums of 1 file stored.</source>
        <translation>Prüfsumme von 1 Datei gespeichert.</translation>
    </message>
    <message numerus="yes">
        <source>Checksums of %n files stored.</source>
        <translation>
            <numerusform>Prüfsumme von %n Datei gespeichert.</numerusform>
            <numerusform>Prüfsummen von %n Dateien gespeichert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Checksums of 1 file stored; the disk is not fully checksummed.</source>
        <translation>Prüfsumme von 1 Datei gespeichert; der Datenträger ist nicht vollständig mit Prüfsummen versehen.</translation>
    </message>
    <message numerus="yes">
        <source>Checksums of %n files stored; the disk is not fully checksummed.</source>
        <translation>
            <numerusform>Prüfsumme von %n Datei gespeichert; der Datenträger ist nicht vollständig mit Prüfsummen versehen.</numerusform>
            <numerusform>Prüfsummen von %n Dateien gespeichert; der Datenträger ist nicht vollständig mit Prüfsummen versehen.</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file could not be read (%1 at byte %2).</source>
        <translation>1 Datei konnte nicht gelesen werden (%1 bei Byte %2).</translation>
    </message>
    <message numerus="yes">
        <source>%n files could not be read (%1 at byte %2).</source>
        <translation>
            <numerusform>%n Datei konnte nicht gelesen werden (%1 bei Byte %2).</numerusform>
            <numerusform>%n Dateien konnten nicht gelesen werden (%1 bei Byte %2).</numerusform>
        </translation>
    </message>
    <message>
        <source>The disc&apos;s own checksum list finds 1 bad (%1 %2).</source>
        <translation>Die Prüfsummenliste des Datenträgers findet 1 fehlerhafte (%1 %2).</translation>
    </message>
    <message numerus="yes">
        <source>The disc&apos;s own checksum list finds %n bad (%1 %2).</source>
        <translation>
            <numerusform>Die Prüfsummenliste des Datenträgers findet %n fehlerhafte (%1 %2).</numerusform>
            <numerusform>Die Prüfsummenliste des Datenträgers findet %n fehlerhafte (%1 %2).</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file matches the disc&apos;s own checksum list.</source>
        <translation>1 Datei stimmt mit der Prüfsummenliste des Datenträgers überein.</translation>
    </message>
    <message numerus="yes">
        <source>%n files match the disc&apos;s own checksum list.</source>
        <translation>
            <numerusform>%n Datei stimmt mit der Prüfsummenliste des Datenträgers überein.</numerusform>
            <numerusform>%n Dateien stimmen mit der Prüfsummenliste des Datenträgers überein.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DiskMenuCommands</name>
    <message>
        <source>The label could not be stored: %1</source>
        <translation>Die Beschriftung konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>This operation could not be unrolled!<byte value="xd"/>
Are you sure, Do you realy want to delete selected disk?</source>
        <translation>Dieser Vorgang kann nicht rückgängig gemacht werden!<byte value="xd"/>
Sind Sie sicher, dass Sie den ausgewählten Datenträger löschen wollen?</translation>
    </message>
    <message>
        <source>The disk could not be removed: %1</source>
        <translation>Der Datenträger konnte nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>This disk is no longer in the catalogue.</source>
        <translation>Dieser Datenträger ist nicht mehr im Katalog.</translation>
    </message>
</context>
<context>
    <name>EntryTexts</name>
    <message>
        <source>File Name: </source>
        <translation>Dateiname: </translation>
    </message>
    <message>
        <source>Date: </source>
        <translation>Datum: </translation>
    </message>
    <message>
        <source>File Size: </source>
        <translation>Dateigröße: </translation>
    </message>
    <message>
        <source>Type: File</source>
        <translation>Typ: Datei</translation>
    </message>
    <message>
        <source>Type: Directory</source>
        <translation>Typ: Ordner</translation>
    </message>
    <message>
        <source>Address: </source>
        <translation>Adresse: </translation>
    </message>
    <message>
        <source>Archive Serial: </source>
        <translation>Archivnummer: </translation>
    </message>
    <message>
        <source>Disk ID: </source>
        <translation>Datenträger-ID: </translation>
    </message>
    <message>
        <source>Disk Name: </source>
        <translation>Datenträgername: </translation>
    </message>
    <message>
        <source>Custom Label [Serial]: </source>
        <translation>Eigene Beschriftung [Seriennummer]: </translation>
    </message>
    <message>
        <source>Inside Archive: </source>
        <translation>Im Archiv: </translation>
    </message>
    <message>
        <source>Artist: </source>
        <translation>Interpret: </translation>
    </message>
    <message>
        <source>Album: </source>
        <translation>Album: </translation>
    </message>
    <message>
        <source>Title: </source>
        <translation>Titel: </translation>
    </message>
    <message>
        <source>Track: </source>
        <translation>Titelnummer: </translation>
    </message>
    <message>
        <source>Year: </source>
        <translation>Jahr: </translation>
    </message>
    <message>
        <source>Genre: </source>
        <translation>Genre: </translation>
    </message>
    <message>
        <source>Duration: </source>
        <translation>Dauer: </translation>
    </message>
    <message>
        <source>Bitrate: </source>
        <translation>Bitrate: </translation>
    </message>
    <message>
        <source>Camera: </source>
        <translation>Kamera: </translation>
    </message>
    <message>
        <source>Taken: </source>
        <translation>Aufgenommen: </translation>
    </message>
    <message>
        <source>Dimensions: </source>
        <translation>Abmessungen: </translation>
    </message>
    <message>
        <source>Position: </source>
        <translation>Position: </translation>
    </message>
    <message>
        <source>Video: </source>
        <translation>Video: </translation>
    </message>
    <message>
        <source>Audio: </source>
        <translation>Audio: </translation>
    </message>
    <message>
        <source>more than 8 EiB</source>
        <translation>mehr als 8 EiB</translation>
    </message>
</context>
<context>
    <name>Exporter</name>
    <message>
        <source>No disk has the CDID %1.</source>
        <translation>Kein Datenträger hat die CDID %1.</translation>
    </message>
    <message>
        <source>The catalogue cannot be read: %1</source>
        <translation>Der Katalog kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The export could not be written: %1</source>
        <translation>Der Export konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>InsideOptions</name>
    <message>
        <source>Look inside archives</source>
        <translation>In Archive hineinsehen</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>zip/7z/iso only</source>
        <translation>Nur zip/7z/iso</translation>
    </message>
    <message>
        <source>All, up to %1 MB</source>
        <translation>Alle, bis %1 MB</translation>
    </message>
    <message>
        <source>Read media details</source>
        <translation>Mediendetails lesen</translation>
    </message>
</context>
<context>
    <name>NodeTexts</name>
    <message>
        <source> (incomplete)</source>
        <translation> (unvollständig)</translation>
    </message>
</context>
<context>
    <name>OutputPath</name>
    <message>
        <source>it was changed by another program meanwhile</source>
        <translation>ein anderes Programm hat sie inzwischen geändert</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>it is a block device, which would be overwritten</source>
        <translation>es ist ein Blockgerät, das überschrieben würde</translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation>es ist ein Socket, keine Datei</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>es ist ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>it is a named pipe, not a file</source>
        <translation>es ist eine benannte Pipe, keine Datei</translation>
    </message>
    <message>
        <source>it is a symbolic link to something that is not a regular file; give that path itself</source>
        <translation>es ist eine symbolische Verknüpfung auf etwas, das keine gewöhnliche Datei ist; geben Sie diesen Pfad selbst an</translation>
    </message>
    <message>
        <source>it is a symbolic link that leads to no file; give the file&apos;s path itself</source>
        <translation>es ist eine symbolische Verknüpfung, die auf keine Datei führt; geben Sie den Pfad der Datei selbst an</translation>
    </message>
</context>
<context>
    <name>PrintCommandSettings</name>
    <message>
        <source>Analysis of </source>
        <translation>Analyse von </translation>
    </message>
</context>
<context>
    <name>SearchQuery</name>
    <message>
        <source>At character %1 of the search term: %2</source>
        <translation>Bei Zeichen %1 des Suchbegriffs: %2</translation>
    </message>
    <message>
        <source>write sizes as 700mb, &gt;700mb, &lt;=2gb or 1gb..4gb</source>
        <translation>Größen schreibt man als 700mb, &gt;700mb, &lt;=2gb oder 1gb..4gb</translation>
    </message>
    <message>
        <source>write dates as 2014, 2014-06, 2014-06-15, &gt;2014-06 or 2014-06..2014-08</source>
        <translation>Daten schreibt man als 2014, 2014-06, 2014-06-15, &gt;2014-06 oder 2014-06..2014-08</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size; %2</source>
        <translation>„%1“ ist keine Größe; %2</translation>
    </message>
    <message>
        <source>the range %1 ends before it begins</source>
        <translation>der Bereich %1 endet, bevor er beginnt</translation>
    </message>
    <message>
        <source>no file is smaller than 0 bytes</source>
        <translation>keine Datei ist kleiner als 0 Bytes</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a date; %2</source>
        <translation>„%1“ ist kein Datum; %2</translation>
    </message>
    <message>
        <source>the filter &quot;%1&quot; has no value after the colon</source>
        <translation>der Filter „%1“ hat keinen Wert nach dem Doppelpunkt</translation>
    </message>
    <message>
        <source>an extension cannot hold * or ? (&quot;%1&quot;)</source>
        <translation>eine Endung kann weder * noch ? enthalten („%1“)</translation>
    </message>
    <message>
        <source>the filter &quot;%1&quot; names no extension; write for example ext:mp3;flac</source>
        <translation>der Filter „%1“ nennt keine Endung; schreiben Sie zum Beispiel ext:mp3;flac</translation>
    </message>
    <message>
        <source>in &quot;%1&quot;, %2</source>
        <translation>in „%1“: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a type; write type:file or type:folder</source>
        <translation>„%1“ ist kein Typ; schreiben Sie type:file oder type:folder</translation>
    </message>
    <message>
        <source>&quot;%1&quot; contradicts the type asked for before it</source>
        <translation>„%1“ widerspricht dem davor verlangten Typ</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot hold * or ?: it matches any label or folder containing its text</source>
        <translation>„%1“ kann weder * noch ? enthalten: Es passt auf jede Beschriftung und jeden Ordner, die seinen Text enthalten</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a filter; the filters are ext:, size:, date:, type:, disk: and path:</source>
        <translation>„%1“ ist kein Filter; die Filter sind ext:, size:, date:, type:, disk: und path:</translation>
    </message>
    <message>
        <source>a filter cannot be excluded; leave out the &quot;-&quot; before &quot;%1&quot;</source>
        <translation>ein Filter kann nicht ausgeschlossen werden; lassen Sie das „-“ vor „%1“ weg</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no filter name before the colon; the filters are ext:, size:, date:, type:, disk: and path:</source>
        <translation>„%1“ hat keinen Filternamen vor dem Doppelpunkt; die Filter sind ext:, size:, date:, type:, disk: und path:</translation>
    </message>
    <message>
        <source>the query has nothing to look for; add a part of a name or a filter</source>
        <translation>die Anfrage sucht nach nichts; fügen Sie einen Teil eines Namens oder einen Filter hinzu</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read; %2</source>
        <translation>„%1“ ist nicht lesbar; %2</translation>
    </message>
    <message>
        <source>write durations as 90s, &gt;60m, &lt;=1h or 3m..5m</source>
        <translation>Dauern schreibt man als 90s, &gt;60m, &lt;=1h oder 3m..5m</translation>
    </message>
    <message>
        <source>write widths as 1920, &gt;=3840 or 640..1280</source>
        <translation>Breiten schreibt man als 1920, &gt;=3840 oder 640..1280</translation>
    </message>
</context>
<context>
    <name>SearchRun</name>
    <message>
        <source>Found %1 Items</source>
        <translation>%1 Einträge gefunden</translation>
    </message>
    <message>
        <source>Collecting Search results... %1 from %2, %3%, %4</source>
        <translation>Suchergebnisse werden gesammelt... %1 von %2, %3%, %4</translation>
    </message>
    <message>
        <source>The catalogue could not be searched.</source>
        <translation>Der Katalog konnte nicht durchsucht werden.</translation>
    </message>
</context>
<context>
    <name>SearchTerm</name>
    <message>
        <source>Please Fill in some parts of search term, more than 2 characters.</source>
        <translation>Bitte geben Sie einen Teil des Suchbegriffs ein, mehr als 2 Zeichen.</translation>
    </message>
</context>
<context>
    <name>SerialQuestion</name>
    <message>
        <source>No number was typed. Type the serial to add the folder under, or choose Cancel to add nothing.</source>
        <translation>Es wurde keine Zahl eingegeben. Geben Sie die Seriennummer ein, unter der der Ordner aufgenommen wird, oder wählen Sie Abbrechen, um nichts hinzuzufügen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number. A serial is a whole number such as 12345.</source>
        <translation>„%1“ ist keine Zahl. Eine Seriennummer ist eine ganze Zahl wie 12345.</translation>
    </message>
    <message>
        <source>The serial cannot be 0: 0 stands for a disk without a serial.</source>
        <translation>Die Seriennummer kann nicht 0 sein: 0 steht für einen Datenträger ohne Seriennummer.</translation>
    </message>
    <message>
        <source>%1 is out of range: a serial lies between -2147483648 and 4294967295.</source>
        <translation>%1 liegt außerhalb des Bereichs: Eine Seriennummer liegt zwischen -2147483648 und 4294967295.</translation>
    </message>
    <message>
        <source>%1 has no volume serial of its own: %2.

Type a number to add it under: the catalogue knows the disk by this number (its serial), so that a later Rescan Disk or Verify Disk knows which disk the folder is. A number another disk already has names that disk. Any whole number but 0 will do, from -2147483648 to 4294967295.</source>
        <translation>%1 hat keine eigene Datenträger-Seriennummer: %2.

Geben Sie eine Zahl ein, unter der er aufgenommen wird: Der Katalog kennt den Datenträger unter dieser Zahl (seiner Seriennummer), damit ein späteres „Datenträger neu einlesen“ oder „Datenträger prüfen“ weiß, welcher Datenträger der Ordner ist. Eine Zahl, die ein anderer Datenträger schon hat, bezeichnet diesen Datenträger. Jede ganze Zahl außer 0 ist möglich, von -2147483648 bis 4294967295.</translation>
    </message>
</context>
<context>
    <name>StartupPaths</name>
    <message>
        <source>Open the catalogue at PATH.</source>
        <translation>Den Katalog unter PATH öffnen.</translation>
    </message>
    <message>
        <source>Start with the window minimised.</source>
        <translation>Mit minimiertem Fenster starten.</translation>
    </message>
    <message>
        <source>Add the disk image or folder at PATH.</source>
        <translation>Das Datenträgerabbild oder den Ordner unter PATH hinzufügen.</translation>
    </message>
    <message>
        <source>A disk image to add.</source>
        <translation>Ein hinzuzufügendes Datenträgerabbild.</translation>
    </message>
    <message>
        <source>Only one disk image or folder can be added at a time; %1 were given.</source>
        <translation>Es kann nur ein Datenträgerabbild oder Ordner auf einmal hinzugefügt werden; angegeben wurden %1.</translation>
    </message>
    <message>
        <source>The argument %1 is not valid UTF-8, so no file can be opened by that name; give the catalogue a path that is.</source>
        <translation>Das Argument %1 ist kein gültiges UTF-8, daher kann keine Datei dieses Namens geöffnet werden; geben Sie für den Katalog einen Pfad in gültigem UTF-8 an.</translation>
    </message>
</context>
<context>
    <name>SystemPrinter</name>
    <message>
        <source>No printer is available.</source>
        <translation>Es ist kein Drucker verfügbar.</translation>
    </message>
    <message>
        <source>The printer could not begin a new page.</source>
        <translation>Der Drucker konnte keine neue Seite beginnen.</translation>
    </message>
    <message>
        <source>The printer could not finish the document.</source>
        <translation>Der Drucker konnte das Dokument nicht abschließen.</translation>
    </message>
    <message>
        <source>The printer %1 could not begin the document.</source>
        <translation>Der Drucker %1 konnte das Dokument nicht beginnen.</translation>
    </message>
    <message>
        <source>The PDF file %1 cannot be written.</source>
        <translation>Die PDF-Datei %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The PDF file %1 cannot be written: %2</source>
        <translation>Die PDF-Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>TreePrintCommand</name>
    <message>
        <source>Not printed: %1</source>
        <translation>Nicht gedruckt: %1</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>
Save the document as a PDF file instead?</source>
        <translation>%1<byte value="xd"/>
Das Dokument stattdessen als PDF-Datei speichern?</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>%1 already exists.<byte value="xd"/>
Do you want to replace it?</source>
        <translation>%1 existiert bereits.<byte value="xd"/>
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Saved as PDF: %1</source>
        <translation>Als PDF gespeichert: %1</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>Nicht gespeichert: %1</translation>
    </message>
</context>
<context>
    <name>orvandel::CatalogueCommands</name>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Import Catalogue...</source>
        <translation>Katalog importieren...</translation>
    </message>
    <message>
        <source>Catalogue Overview...</source>
        <translation>Katalogübersicht...</translation>
    </message>
    <message>
        <source>Disk Overview...</source>
        <translation>Datenträgerübersicht...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>%1 files (*.%2);;All files (*)</source>
        <translation>%1-Dateien (*.%2);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>Wird exportiert...</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Import Catalogue</source>
        <translation>Katalog importieren</translation>
    </message>
    <message>
        <source>Catalogues (*.mdb);;All files (*)</source>
        <translation>Kataloge (*.mdb);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 (serial %2): %3</source>
        <translation>%1 (Seriennummer %2): %3</translation>
    </message>
    <message>
        <source>The catalogue cannot be read: %1</source>
        <translation>Der Katalog kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Reading the disk&apos;s overview...</source>
        <translation>Die Übersicht des Datenträgers wird gelesen...</translation>
    </message>
    <message>
        <source>No disk has the CDID %1.</source>
        <translation>Kein Datenträger hat die CDID %1.</translation>
    </message>
    <message>
        <source>Reading the catalogue&apos;s overview...</source>
        <translation>Die Übersicht des Katalogs wird gelesen...</translation>
    </message>
    <message>
        <source>1 disk imported from %1.</source>
        <translation>1 Datenträger aus %1 importiert.</translation>
    </message>
    <message numerus="yes">
        <source>%n disks imported from %1.</source>
        <translation>
            <numerusform>%n Datenträger aus %1 importiert.</numerusform>
            <numerusform>%n Datenträger aus %1 importiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvandel::DuplicatesWindow</name>
    <message>
        <source>Find Duplicates</source>
        <translation>Duplikate finden</translation>
    </message>
    <message>
        <source>Name / Disk</source>
        <translation>Name / Datenträger</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Kopien</translation>
    </message>
    <message>
        <source>Wasted</source>
        <translation>Verschwendet</translation>
    </message>
    <message>
        <source>Duplicate files</source>
        <translation>Doppelte Dateien</translation>
    </message>
    <message>
        <source>No duplicate files.</source>
        <translation>Keine doppelten Dateien.</translation>
    </message>
    <message>
        <source>Match</source>
        <translation>Übereinstimmung</translation>
    </message>
    <message>
        <source>same content</source>
        <translation>gleicher Inhalt</translation>
    </message>
    <message>
        <source>name and size only</source>
        <translation>nur Name und Größe</translation>
    </message>
    <message>
        <source>same file, also named %1</source>
        <translation>dieselbe Datei, auch %1 genannt</translation>
    </message>
    <message>
        <source>1 group of duplicate files; the copies beyond the first take %1.</source>
        <translation>1 Gruppe doppelter Dateien; die Kopien über die erste hinaus belegen %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n groups of duplicate files; the copies beyond the first take %1.</source>
        <translation>
            <numerusform>%n Gruppe doppelter Dateien; die Kopien über die erste hinaus belegen %1.</numerusform>
            <numerusform>%n Gruppen doppelter Dateien; die Kopien über die erste hinaus belegen %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvandel::ExportDialog</name>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>The selected disk (none is selected)</source>
        <translation>Der ausgewählte Datenträger (keiner ist ausgewählt)</translation>
    </message>
    <message>
        <source>The disk %1</source>
        <translation>Der Datenträger %1</translation>
    </message>
    <message>
        <source>Every disk</source>
        <translation>Alle Datenträger</translation>
    </message>
    <message>
        <source>The search results (no search term)</source>
        <translation>Die Suchergebnisse (kein Suchbegriff)</translation>
    </message>
    <message>
        <source>The search results for &quot;%1&quot;</source>
        <translation>Die Suchergebnisse für „%1“</translation>
    </message>
    <message>
        <source>CSV (spreadsheets)</source>
        <translation>CSV (Tabellenkalkulation)</translation>
    </message>
    <message>
        <source>JSON (scripts)</source>
        <translation>JSON (Skripte)</translation>
    </message>
    <message>
        <source>HTML (one page for a web browser)</source>
        <translation>HTML (eine Seite für einen Webbrowser)</translation>
    </message>
    <message>
        <source>Start with a byte order mark (for spreadsheet programs)</source>
        <translation>Mit einer Byte-Reihenfolge-Markierung beginnen (für Tabellenkalkulationen)</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
</context>
<context>
    <name>orvandel::KindBars</name>
    <message>
        <source>1,023.99 MB in 999,999 files</source>
        <translation>1.023,99 MB in 999.999 Dateien</translation>
    </message>
    <message>
        <source>%1 in %2 %3</source>
        <translation>%1 in %2 %3</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
</context>
<context>
    <name>orvandel::OverviewWindow</name>
    <message>
        <source>Disks: %1</source>
        <translation>Datenträger: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Dateien: %1</translation>
    </message>
    <message>
        <source>Folders: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>Size: %1 (%2 bytes)</source>
        <translation>Größe: %1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Newest: %1</source>
        <translation>Neueste: %1</translation>
    </message>
    <message>
        <source>Oldest: %1</source>
        <translation>Älteste: %1</translation>
    </message>
    <message>
        <source>Largest files:</source>
        <translation>Größte Dateien:</translation>
    </message>
    <message>
        <source>Disk Overview: %1</source>
        <translation>Datenträgerübersicht: %1</translation>
    </message>
    <message>
        <source>Catalogue Overview</source>
        <translation>Katalogübersicht</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Größe: %1</translation>
    </message>
    <message>
        <source>1 file inside archives</source>
        <translation>1 Datei in Archiven</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files inside archives</source>
        <translation>
            <numerusform>%Ln Datei in Archiven</numerusform>
            <numerusform>%Ln Dateien in Archiven</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orvandel::ResultListModel</name>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Disk</source>
        <translation>Datenträger</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
</context>
<context>
    <name>orvandel::VerificationWindow</name>
    <message>
        <source>Damaged Files</source>
        <translation>Beschädigte Dateien</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Byte Offset</source>
        <translation>Byte-Position</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Damaged files</source>
        <translation>Beschädigte Dateien</translation>
    </message>
    <message>
        <source>%1 was never verified.</source>
        <translation>%1 wurde nie geprüft.</translation>
    </message>
    <message>
        <source>Every file was found intact.</source>
        <translation>Alle Dateien sind unversehrt.</translation>
    </message>
</context>
<context>
    <name>orvandel::frmAbout</name>
    <message>
        <source>About Orvandel</source>
        <translation>Über Orvandel</translation>
    </message>
    <message>
        <source>ZUB or Orvandel, is a free and easy way to manage any kind of disks...               [CDs, DVDs, BlueRays, Virtual disks and even removable disks]</source>
        <translation>ZUB oder Orvandel ist ein freier und einfacher Weg, jede Art von Datenträgern zu verwalten...               [CDs, DVDs, Blu-rays, virtuelle Datenträger und sogar Wechseldatenträger]</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>You are most welcome to download and test our programs as well as come back to us with comments, suggestions and new ideas.</source>
        <translation>Sie sind herzlich eingeladen, unsere Programme herunterzuladen und zu testen und uns Kommentare, Vorschläge und neue Ideen zu schicken.</translation>
    </message>
    <message>
        <source>If you found this application useful,please donate us to keep this software always Running and Free.</source>
        <translation>Wenn Ihnen dieses Programm nützt, unterstützen Sie uns bitte mit einer Spende, damit diese Software weiter läuft und frei bleibt.</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Spenden</translation>
    </message>
    <message>
        <source>No web browser could be started. The page is in %1</source>
        <translation>Es konnte kein Webbrowser gestartet werden. Die Seite liegt in %1</translation>
    </message>
</context>
<context>
    <name>orvandel::frmInput</name>
    <message>
        <source>Custom Label</source>
        <translation>Eigene Beschriftung</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>orvandel::frmMain</name>
    <message>
        <source>No web browser could be started. The help is in %1</source>
        <translation>Es konnte kein Webbrowser gestartet werden. Die Hilfe liegt in %1</translation>
    </message>
    <message>
        <source> cannot be read</source>
        <translation> kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The disk in %1 cannot be read.</source>
        <translation>Der Datenträger in %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The disk in %1 cannot be added: %2.</source>
        <translation>Der Datenträger in %1 kann nicht hinzugefügt werden: %2.</translation>
    </message>
    <message>
        <source>No disk can be added: %1</source>
        <translation>Es kann kein Datenträger hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>The catalogue cannot be read: %1</source>
        <translation>Der Katalog kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Already included!</source>
        <translation>Bereits enthalten!</translation>
    </message>
    <message>
        <source>The serial %1 worked out for %2 already belongs to the disk %3, which is another volume or folder. Add %2 under the fresh serial %4?</source>
        <translation>Die für %2 ermittelte Seriennummer %1 gehört bereits zum Datenträger %3, einem anderen Laufwerk oder Ordner. %2 unter der neuen Seriennummer %4 hinzufügen?</translation>
    </message>
    <message>
        <source>The disk %1 is already in the catalogue but incomplete: its reading did not finish. Replace it with a new reading?</source>
        <translation>Der Datenträger %1 ist bereits im Katalog, aber unvollständig: Sein Einlesen wurde nicht beendet. Durch ein neues Einlesen ersetzen?</translation>
    </message>
    <message>
        <source>The incomplete disk could not be removed: %1</source>
        <translation>Der unvollständige Datenträger konnte nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>The disk could not be stored: %1</source>
        <translation>Der Datenträger konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Reading Disk...</source>
        <translation>Datenträger wird gelesen...</translation>
    </message>
    <message>
        <source>Reading: </source>
        <translation>Lese: </translation>
    </message>
    <message>
        <source>Add Disk Image</source>
        <translation>Datenträgerabbild hinzufügen</translation>
    </message>
    <message>
        <source>Disk images (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;All files (*)</source>
        <translation>Datenträgerabbilder (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Add Drive or Folder</source>
        <translation>Laufwerk oder Ordner hinzufügen</translation>
    </message>
    <message>
        <source>%1 cannot be added: %2.</source>
        <translation>%1 kann nicht hinzugefügt werden: %2.</translation>
    </message>
    <message>
        <source>This disk is no longer in the catalogue.</source>
        <translation>Dieser Datenträger ist nicht mehr im Katalog.</translation>
    </message>
    <message>
        <source>Looking for the disk...</source>
        <translation>Datenträger wird gesucht...</translation>
    </message>
    <message>
        <source>Rescan Disk: &quot;%1&quot; (serial %2)</source>
        <translation>Datenträger neu einlesen: „%1“ (Seriennummer %2)</translation>
    </message>
    <message>
        <source>%1 cannot be read as a disk: %2.</source>
        <translation>%1 kann nicht als Datenträger gelesen werden: %2.</translation>
    </message>
    <message>
        <source>%1 holds the volume of serial %2, not the disk %3 (&quot;%4&quot;, serial %5); the disk was left as it was.</source>
        <translation>%1 enthält das Laufwerk mit der Seriennummer %2, nicht den Datenträger %3 („%4“, Seriennummer %5); der Datenträger wurde unverändert gelassen.</translation>
    </message>
    <message>
        <source>   (Esc cancels)</source>
        <translation>   (Esc bricht ab)</translation>
    </message>
    <message>
        <source>Finding duplicate files...</source>
        <translation>Doppelte Dateien werden gesucht...</translation>
    </message>
    <message>
        <source>%1 cannot be found, so nothing was added.</source>
        <translation>%1 wurde nicht gefunden, daher wurde nichts hinzugefügt.</translation>
    </message>
    <message>
        <source>Current Status</source>
        <translation>Aktueller Status</translation>
    </message>
    <message>
        <source>Thanks for using ZUB, press F1 to see help docs...</source>
        <translation>Danke, dass Sie ZUB verwenden; F1 öffnet die Hilfe...</translation>
    </message>
    <message>
        <source>Selected File or Directory path (Editable)</source>
        <translation>Pfad der ausgewählten Datei oder des Ordners (bearbeitbar)</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy path to clipboard</source>
        <translation>Pfad in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Tree View</source>
        <translation>Baumansicht</translation>
    </message>
    <message>
        <source>Selected File or Directory Information</source>
        <translation>Angaben zur ausgewählten Datei oder zum Ordner</translation>
    </message>
    <message>
        <source>Type file or directory name to find it</source>
        <translation>Datei- oder Ordnernamen eingeben, um ihn zu finden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find in archive</source>
        <translation>Im Archiv suchen</translation>
    </message>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsbalken</translation>
    </message>
    <message>
        <source>Program name</source>
        <translation>Programmname</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Disks</source>
        <translation>Datenträger</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Angaben</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Add New Disk</source>
        <translation>Neuen Datenträger hinzufügen</translation>
    </message>
    <message>
        <source>Add Disk Image...</source>
        <translation>Datenträgerabbild hinzufügen...</translation>
    </message>
    <message>
        <source>Add Drive or Folder...</source>
        <translation>Laufwerk oder Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Find Duplicates...</source>
        <translation>Duplikate finden...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>Listenansicht</translation>
    </message>
    <message>
        <source>Clear Archive</source>
        <translation>Archiv leeren</translation>
    </message>
    <message>
        <source>Reset Archive</source>
        <translation>Archiv zurücksetzen</translation>
    </message>
    <message>
        <source>Compress DB</source>
        <translation>Datenbank komprimieren</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>Search as you type</source>
        <translation>Während der Eingabe suchen</translation>
    </message>
    <message>
        <source>Match words in any order</source>
        <translation>Wörter in beliebiger Reihenfolge finden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>About ZUB</source>
        <translation>Über ZUB</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Edit Custom Label</source>
        <translation>Eigene Beschriftung bearbeiten</translation>
    </message>
    <message>
        <source>Remove disk info</source>
        <translation>Datenträgerangaben entfernen</translation>
    </message>
    <message>
        <source>Rescan Disk...</source>
        <translation>Datenträger neu einlesen...</translation>
    </message>
    <message>
        <source>All data will be erased, are you sure?</source>
        <translation>Alle Daten werden gelöscht. Sind Sie sicher?</translation>
    </message>
    <message>
        <source>The catalogue could not be cleared: %1</source>
        <translation>Der Katalog konnte nicht geleert werden: %1</translation>
    </message>
    <message>
        <source>Entire archive will be erased and all settings return to default mode, are you sure?</source>
        <translation>Das gesamte Archiv wird gelöscht und alle Einstellungen werden zurückgesetzt. Sind Sie sicher?</translation>
    </message>
    <message>
        <source>All data has been removed, now Orvandel will be reStarted.</source>
        <translation>Alle Daten wurden entfernt, Orvandel wird jetzt neu gestartet.</translation>
    </message>
    <message>
        <source>Archive compression completed successfully.</source>
        <translation>Das Archiv wurde erfolgreich komprimiert.</translation>
    </message>
    <message>
        <source>Printing Tree View...</source>
        <translation>Baumansicht wird gedruckt...</translation>
    </message>
    <message>
        <source>Printing List View...</source>
        <translation>Listenansicht wird gedruckt...</translation>
    </message>
    <message>
        <source>Disk Name: </source>
        <translation>Datenträgername: </translation>
    </message>
    <message>
        <source>Disk ID: </source>
        <translation>Datenträger-ID: </translation>
    </message>
    <message>
        <source>Custom Label: </source>
        <translation>Eigene Beschriftung: </translation>
    </message>
    <message>
        <source>Verify Disk: &quot;%1&quot; (serial %2)</source>
        <translation>Datenträger prüfen: „%1“ (Seriennummer %2)</translation>
    </message>
    <message>
        <source>Read file contents (checksums)</source>
        <translation>Dateiinhalte lesen (Prüfsummen)</translation>
    </message>
    <message>
        <source>Verify Disk...</source>
        <translation>Datenträger prüfen...</translation>
    </message>
    <message>
        <source>Damaged Files...</source>
        <translation>Beschädigte Dateien...</translation>
    </message>
    <message>
        <source>Checksums of every file, never verified</source>
        <translation>Prüfsummen aller Dateien, nie geprüft</translation>
    </message>
    <message>
        <source>Checksums of some files, never verified</source>
        <translation>Prüfsummen einiger Dateien, nie geprüft</translation>
    </message>
    <message>
        <source>Reading contents...</source>
        <translation>Inhalte werden gelesen...</translation>
    </message>
    <message>
        <source>This result&apos;s disk has been removed from the catalogue.</source>
        <translation>Der Datenträger dieses Ergebnisses wurde aus dem Katalog entfernt.</translation>
    </message>
    <message>
        <source>The volume &quot;%1&quot; (serial %2) of the disk %3 is not in any drive nor among the mounted file systems. Insert or mount it and choose the folder it is in, or choose its disk image file.</source>
        <translation>Das Laufwerk „%1“ (Seriennummer %2) des Datenträgers %3 liegt in keinem Laufwerk und ist unter den eingehängten Dateisystemen nicht zu finden. Legen Sie es ein oder hängen Sie es ein und wählen Sie den Ordner, in dem es liegt, oder wählen Sie seine Abbilddatei.</translation>
    </message>
    <message>
        <source>Choose Folder...</source>
        <translation>Ordner wählen...</translation>
    </message>
    <message>
        <source>Choose Image...</source>
        <translation>Abbild wählen...</translation>
    </message>
    <message>
        <source>No optical drive holds a disk</source>
        <translation>Kein optisches Laufwerk enthält einen Datenträger</translation>
    </message>
    <message>
        <source>Nothing tells whether %1 holds the disk %2: the disk was added from %3, whose file system gives no identity to check it by. Read %1 as the disk %2 all the same?</source>
        <translation>Nichts zeigt, ob %1 den Datenträger %2 enthält: Der Datenträger wurde aus %3 hinzugefügt, dessen Dateisystem keine Kennung hat, an der sich das prüfen ließe. %1 trotzdem als Datenträger %2 lesen?</translation>
    </message>
    <message>
        <source>The disk was left as it was.</source>
        <translation>Der Datenträger blieb, wie er war.</translation>
    </message>
    <message>
        <source>Already included as the disk &quot;%1&quot; (serial %2).</source>
        <translation>Bereits enthalten als Datenträger „%1“ (Seriennummer %2).</translation>
    </message>
    <message>
        <source>Nothing was added: no serial was given for %1.</source>
        <translation>Nichts wurde hinzugefügt: Für %1 wurde keine Seriennummer angegeben.</translation>
    </message>
    <message>
        <source>Found 1 group of duplicate files</source>
        <translation>1 Gruppe doppelter Dateien gefunden</translation>
    </message>
    <message numerus="yes">
        <source>Found %n groups of duplicate files</source>
        <translation>
            <numerusform>%n Gruppe doppelter Dateien gefunden</numerusform>
            <numerusform>%n Gruppen doppelter Dateien gefunden</numerusform>
        </translation>
    </message>
</context>
</TS>
