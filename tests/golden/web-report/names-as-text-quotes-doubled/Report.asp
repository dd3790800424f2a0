<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "Provider=SQLite;Data Source=""/srv/my shop.db"""
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select ""x"", y from [T] where y < 3 & 1", Cn, 1, 1
%>
<html>
<head>
<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<title>select "x", y from [T] where y < 3 & 1</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
</head>

<body bgcolor="#FFFFFF" text="#000000">
<b>Source:</b>select "x", y from [T] where y < 3 & 1
<br>
<b>Data Date Time:</b> <%=now()%>
<br>
<b>Record count:</b> <%=rs.recordcount%>
<table width="100%" border="1" cellspacing="0" cellpadding="0">
  <tr> 
    <td bgcolor="#999999">Order ID&nbsp</td>
    <td bgcolor="#999999">R&D&nbsp</td>
    <td bgcolor="#999999">a<b&nbsp</td>
    <td bgcolor="#999999">Größe&nbsp</td>
  </tr>
  <%
    Do Until Rs.eof
%>
  <tr> 
    <td><%=Rs(0)%>&nbsp</td>
    <td><%=Rs(1)%>&nbsp</td>
    <td><%=Rs(2)%>&nbsp</td>
    <td><%=Rs(3)%>&nbsp</td>
  </tr>
  <%
        rs.movenext
    Loop

    rs.close
    cn.close
%>
</table>
</body>
</html>
