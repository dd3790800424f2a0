<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "Provider=SQLite;Data Source=""/srv/my shop.db"""
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select ""a"" from [T] where b < 3 & c > 1", Cn, 1, 3

Set Session("Rs") = Rs


Response.redirect "edit.asp"
%>
