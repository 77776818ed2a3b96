<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ClipboardKeepRule</name>
    <message numerus="yes">
        <source>Items from the last %n days</source>
        <extracomment>Settings: Keep picker option</extracomment>
        <translation>
            <numerusform>Items from the last day</numerusform>
            <numerusform>Items from the last %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last %n items</source>
        <extracomment>Settings: Keep picker option</extracomment>
        <translation>
            <numerusform>Last %n item</numerusform>
            <numerusform>Last %n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ClipboardRow</name>
    <message numerus="yes">
        <source>%n files</source>
        <comment>Item kind with count</comment>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServiceViews</name>
    <message numerus="yes">
        <source>At least %n characters</source>
        <comment>Review window: under the text while it is too short</comment>
        <translation>
            <numerusform>At least %n character</numerusform>
            <numerusform>At least %n characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SnippetImportExport</name>
    <message numerus="yes">
        <source>%n snippets imported</source>
        <comment>Import result alert: message</comment>
        <translation>
            <numerusform>%n snippet imported</numerusform>
            <numerusform>%n snippets imported</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n were left out because their abbreviation is already used.</source>
        <comment>Import result alert: snippets left out for their abbreviation</comment>
        <translation>
            <numerusform>%n was left out because its abbreviation is already used.</numerusform>
            <numerusform>%n were left out because their abbreviation is already used.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zv::ExpansionSettings</name>
    <message numerus="yes">
        <source>%n abbreviations changed</source>
        <comment>Settings › Expansion: report after a prefix change</comment>
        <translation>
            <numerusform>%n abbreviation changed</numerusform>
            <numerusform>%n abbreviations changed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stayed as they were, because the new abbreviation is already used.</source>
        <comment>Settings › Expansion: report after a prefix change</comment>
        <translation>
            <numerusform>%n stayed as it was, because the new abbreviation is already used.</numerusform>
            <numerusform>%n stayed as they were, because the new abbreviation is already used.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zv::LibraryModel</name>
    <message numerus="yes">
        <source>Delete %n snippets?</source>
        <translation>
            <numerusform>Delete %n snippet?</numerusform>
            <numerusform>Delete %n snippets?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The %n snippets in it are deleted too. This can&apos;t be undone.</source>
        <translation>
            <numerusform>The %n snippet in it is deleted too. This can&apos;t be undone.</numerusform>
            <numerusform>The %n snippets in it are deleted too. This can&apos;t be undone.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zv::LibraryView</name>
    <message numerus="yes">
        <source>%n snippets selected</source>
        <translation>
            <numerusform>%n snippet selected</numerusform>
            <numerusform>%n snippets selected</numerusform>
        </translation>
    </message>
</context>
</TS>
