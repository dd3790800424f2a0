<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "Provider=SQLite;Data Source=""/srv/my shop.db"""
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select ""x"" from [T]", Cn, 1, 3
Rs.AddNew
Rs("Order ID") = Request("txtfield0")
Rs("R&D") = Request("txtfield1")
Rs("a<b") = Request("txtfield2")
Rs("Größe") = Request("txtfield3")
Rs.Update
Rs.Close
Response.write "Record updated"
%>
