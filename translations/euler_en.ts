<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>chart</name>
    <message numerus="yes">
        <source>%1: %n point(s), none drawable</source>
        <translation>
            <numerusform>%1: %n point, none drawable</numerusform>
            <numerusform>%1: %n points, none drawable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n point(s), X %2, Y %3</source>
        <translation>
            <numerusform>%1: %n point, X %2, Y %3</numerusform>
            <numerusform>%1: %n points, X %2, Y %3</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>study_windows::TNodeTableWindow</name>
    <message numerus="yes">
        <source>%n node(s)</source>
        <translation>
            <numerusform>%n node</numerusform>
            <numerusform>%n nodes</numerusform>
        </translation>
    </message>
</context>
</TS>
