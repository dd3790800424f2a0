<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "Provider=SQLite;Data Source=/srv/shop.db"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Products]", Cn, 1, 3

Set Session("Rs") = Rs


Response.redirect "edit.asp"
%>
