#!/usr/bin/env bash
# Makes the seed inputs of the archive and document targets with the real tools (zip, 7z, tar,
# gcab, arj, lha, LibreOffice) into tests/fuzz/corpus/. The seeds are kept in the repository;
# run this only to make them again. The text seeds and the record stores are kept as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A small tree: text, a subfolder, an empty file, a name outside ASCII.
mkdir -p tree/sub
printf 'hello archive\n' >tree/a.txt
printf 'second file, a little longer: %s\n' "$(seq -s ' ' 1 40)" >tree/sub/b.txt
: >tree/empty
printf 'umlaut\n' >'tree/sub/gr\xc3\xbc\xc3\x9fe.txt'

mkdir -p "$corpus/arj" "$corpus/archive"
(cd tree && arj a -r -y "$work/m1.arj" '*' >/dev/null)
(cd tree && arj a -r -y -m0 "$work/m0.arj" '*' >/dev/null)
(cd tree && arj a -r -y -m4 "$work/m4.arj" '*' >/dev/null)
cp m1.arj m0.arj m4.arj "$corpus/arj/"
(cd tree && zip -qr "$work/t.zip" . && zip -qr -0 "$work/stored.zip" .)
(cd tree && 7z a -bd -y "$work/t.7z" . >/dev/null)
tar -cf t.tar -C tree . && tar -czf t.tgz -C tree . && tar -cjf t.tbz -C tree .
ln -s a.txt tree/link && tar -cf link.tar -C tree . && rm tree/link
(cd tree && gcab -c -n "$work/t.cab" a.txt sub/b.txt empty >/dev/null)
(cd tree && lha -aq "$work/t.lzh" a.txt sub/b.txt >/dev/null)
cp t.zip stored.zip t.7z t.tar t.tgz t.tbz link.tar t.cab t.lzh m1.arj "$corpus/archive/"

# Documents: a short letter with a footnote and a table (RTF, DOC, PDF), a small workbook (XLS)
# and two slides (PPT), written by LibreOffice from flat OpenDocument files.
mkdir -p "$corpus/rtf" "$corpus/doc" "$corpus/xls" "$corpus/ppt" "$corpus/pdf"
ns='xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"'
cat >letter.fodt <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document $ns office:mimetype="application/vnd.oasis.opendocument.text"><office:body>
<office:text><text:p>The quick brown fox. Grüße aus Köln, naïve café, Ελληνικά, 日本語.</text:p>
<text:p>A footnote<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>
<text:note-body><text:p>Footnote text</text:p></text:note-body></text:note> here.</text:p>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Cell A1</text:p></table:table-cell>
<table:table-cell><text:p>Cell B1</text:p></table:table-cell></table:table-row></table:table>
<text:p>Last paragraph.</text:p></office:text></office:body></office:document>
XML
cell() { echo "<table:table-cell office:value-type=\"string\"><text:p>$1</text:p></table:table-cell>"; }
num() { echo "<table:table-cell office:value-type=\"float\" office:value=\"$1\"><text:p>$1</text:p></table:table-cell>"; }
cat >sheet.fods <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document $ns office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Budget">
<table:table-row>$(cell "Item name")$(cell "Amount")</table:table-row>
<table:table-row>$(cell "Grüße")$(num 3.25)</table:table-row>
<table:table-row><table:table-cell table:formula="of:=2*21" office:value-type="float"
 office:value="42"><text:p>42</text:p></table:table-cell>$(num -7)</table:table-row>
</table:table><table:table table:name="Second"><table:table-row>$(cell "Sheet two")</table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
XML
frame() { echo "<draw:frame presentation:class=\"$1\" svg:x=\"2cm\" svg:y=\"$2\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box><text:p>$3</text:p></draw:text-box></draw:frame>"; }
cat >slides.fodp <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document $ns office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation><draw:page draw:name="page1">$(frame title 1cm "Review")
$(frame outline 5cm "First bullet")<presentation:notes>$(frame notes 15cm "Notes text")
</presentation:notes></draw:page><draw:page draw:name="page2">$(frame title 2cm "Русский")
</draw:page></office:presentation></office:body></office:document>
XML
office="soffice -env:UserInstallation=file://$work/profile --headless --norestore"
for job in "doc letter.fodt" "rtf letter.fodt" "pdf letter.fodt" "xls sheet.fods" "ppt slides.fodp"; do
    HOME=$work $office --convert-to $job >/dev/null 2>&1
done
cp letter.rtf "$corpus/rtf/"
cp letter.doc "$corpus/doc/"
cp letter.pdf "$corpus/pdf/"
cp sheet.xls "$corpus/xls/"
cp slides.ppt "$corpus/ppt/"
ls -l "$corpus"/*/
