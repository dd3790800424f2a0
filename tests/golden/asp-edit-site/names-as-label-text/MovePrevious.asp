<%
Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

if Rs.AbsolutePosition > 1 then
    Rs.MovePrevious
end if

Set Session("Rs") = Rs

Response.redirect "edit.asp"
%>
