<%
' Small server-side helpers for the generated pages.
'
' Included ahead of database.asp, so nothing here may declare Rs, SQL, CN,
' GetCN or OpenRs, nor any variable the pages declare themselves. No
' Option Explicit either: it must stand first on a page, and the pages rely
' on undeclared variables.

' The smallest whole number not less than number: ceiling(2) = 2,
' ceiling(2.1) = 3, ceiling(-2.5) = -2. Int rounds toward minus infinity,
' so only a number with a fraction needs one more. Null stays Null.
Function ceiling(number)
    Dim whole
    whole = Int(number)
    If whole < number Then
        whole = whole + 1
    End If
    ceiling = whole
End Function

' The largest whole number not greater than number: floor(-2.5) = -3.
Function floor(number)
    floor = Int(number)
End Function

' VBScript has no IIf: whenTrue if condition holds, else whenFalse.
' Both are evaluated before the call.
Function IIf(condition, whenTrue, whenFalse)
    If condition Then
        IIf = whenTrue
    Else
        IIf = whenFalse
    End If
End Function

' True for Null, Empty, and text made of blanks only.
Function IsBlank(value)
    If IsNull(value) Or IsEmpty(value) Then
        IsBlank = True
    Else
        IsBlank = (Len(Trim(value & "")) = 0)
    End If
End Function

' The value as text; Null and Empty give the empty text.
Function NullToText(value)
    NullToText = value & ""
End Function

' The value as text fit for an HTML page or attribute; Null writes nothing.
Function HtmlText(value)
    HtmlText = Server.HTMLEncode(value & "")
End Function

' The value as an SQL text literal: between apostrophes, each apostrophe
' inside doubled.
Function SqlText(value)
    SqlText = "'" & Replace(value & "", "'", "''") & "'"
End Function
%>
