<%
Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

Rs.AddNew 

Set Session("Rs") = Rs

Response.redirect "edit.asp"
%>
