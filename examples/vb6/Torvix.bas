Attribute VB_Name = "Torvix"
' Torvix.bas: calls torvix.dll from VB6 or VBA.  32-bit hosts only: torvix.dll
' is a 32-bit DLL, which a 64-bit Office cannot load.  Put torvix.dll beside
' the program, on PATH, or write its full path after Lib.
Option Explicit

' Every export is stdcall, as Declare expects; a Long is 32 bits.
' ByVal String passes an ANSI copy of the text (const char *); vbNullString
' passes a null pointer.  ByRef Long passes the address of a 32-bit variable.
Private Declare Function SetCycleForWizard Lib "torvix.dll" ( _
    ByVal refFile As String, ByVal lineText As String, ByRef result As Long, _
    ByRef iEntry As Long, ByRef lineCount As Long) As Long
Private Declare Function MemCycleForWizardFree Lib "torvix.dll" (ByRef result As Long) As Long
Private Declare Function GenRefDatForWizard Lib "torvix.dll" (ByVal refFile As String) As Long
Private Declare Function CleanupAllDllMemory Lib "torvix.dll" () As Long
' The wide line goes as StrPtr (UTF-16, not converted); the OLE string that
' comes back is taken as a Long, so that VB does not treat it as ANSI text.
Private Declare Function VbCycleForWizard Lib "torvix.dll" ( _
    ByVal lineText As Long, ByRef result As Long, _
    ByRef iEntry As Long, ByRef lineCount As Long) As Long

Private Declare Function lstrlenA Lib "kernel32" (ByVal text As Long) As Long
Private Declare Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" ( _
    ByRef destination As Any, ByVal source As Long, ByVal length As Long)

' Converts lineText with SetCycleForWizard, from refFile when it is not
' empty.  Returns the status; the block comes back in block.
Public Function ConvertLine(ByVal lineText As String, ByRef block As String, _
                            ByRef entry As Long, ByRef lineCount As Long, _
                            Optional ByVal refFile As String = "") As Long
    Dim result As Long, length As Long, status As Long
    Dim bytes() As Byte
    result = 0
    lineCount = 0                       ' the reference path adds to it
    block = ""
    If refFile = "" Then
        ' vbNullString, a null pointer: "" would select a reference file.
        status = SetCycleForWizard(vbNullString, lineText, result, entry, lineCount)
    Else
        status = SetCycleForWizard(refFile, lineText, result, entry, lineCount)
    End If
    If status = 0 And result <> 0 Then
        ' The result is a char * on the library's heap: copy its bytes ...
        length = lstrlenA(result)
        If length > 0 Then
            ReDim bytes(0 To length - 1)
            CopyMemory bytes(0), result, length
            block = StrConv(bytes, vbUnicode)   ' ANSI code page to VB's text
        End If
    End If
    ' ... and give it back to the library (never to another free function).
    MemCycleForWizardFree result
    ConvertLine = status
End Function

' Converts lineText with VbCycleForWizard.  Returns the status; the block
' comes back in block.
Public Function ConvertLineWide(ByVal lineText As String, ByRef block As String, _
                                ByRef entry As Long, ByRef lineCount As Long) As Long
    Dim result As Long, status As Long
    block = vbNullString
    result = 0
    status = VbCycleForWizard(StrPtr(lineText), result, entry, lineCount)
    If status = 0 And result <> 0 Then
        ' Hand the OLE string itself to block, without a copy or a
        ' conversion: VB releases it with block.
        CopyMemory ByVal VarPtr(block), VarPtr(result), 4
    End If
    ConvertLineWide = status
End Function

Public Sub TorvixDemo()
    Dim block As String, entry As Long, lineCount As Long, status As Long
    ' The library reads ..\user, ..\oem, ... relative to the current folder:
    ' change to the panel's run folder first (ChDrive for another drive).
    ChDrive "C"
    ChDir "C:\panel\run"
    status = ConvertLine("N10 DRL22(10,0,2,-15)", block, entry, lineCount)
    If status = 0 Then
        Debug.Print block; lineCount; "lines, entry"; entry
    Else
        Debug.Print "SetCycleForWizard: status"; status
    End If
    status = ConvertLineWide("N10 DRL22(10,0,2,-15)", block, entry, lineCount)
    If status <> 0 Then Debug.Print "VbCycleForWizard: status"; status
    status = GenRefDatForWizard("C:\panel\run\ref.dat")
    If status = 0 Then
        status = ConvertLine("N10 DRL22(1)", block, entry, lineCount, "C:\panel\run\ref.dat")
    End If
    CleanupAllDllMemory                 ' after the configuration changed, or at the end
End Sub
