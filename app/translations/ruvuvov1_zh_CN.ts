<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ruvuvov1::Form1</name>
    <message>
        <source>Choose folder…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message>
        <source>No folder chosen yet</source>
        <translation>尚未选择文件夹</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>文件夹：%1</translation>
    </message>
    <message>
        <source>Choose the folder that holds the EI exports</source>
        <translation>选择存放EI导出文件的文件夹</translation>
    </message>
    <message>
        <source>Reading the EI exports…</source>
        <translation>正在读取EI导出文件…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Reading file %1 of %2: %3 records so far</source>
        <translation>正在读取第 %1 个文件（共 %2 个），已读取 %3 条记录</translation>
    </message>
    <message>
        <source>Writing %1 records…</source>
        <translation>正在写出 %1 条记录…</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
</context>
</TS>
