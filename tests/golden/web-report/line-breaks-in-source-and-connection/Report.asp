<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "DSN=shop;" & vbLf & "UID=me"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select *" & vbCrLf & "from [Orders]" & vbCrLf & "where City = ""Bern""", Cn, 1, 1
%>
<html>
<head>
<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<title>select *
from [Orders]
where City = "Bern"</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
</head>

<body bgcolor="#FFFFFF" text="#000000">
<b>Source:</b>select *
from [Orders]
where City = "Bern"
<br>
<b>Data Date Time:</b> <%=now()%>
<br>
<b>Record count:</b> <%=rs.recordcount%>
<table width="100%" border="1" cellspacing="0" cellpadding="0">
  <tr> 
    <td bgcolor="#999999">ID&nbsp</td>
  </tr>
  <%
    Do Until Rs.eof
%>
  <tr> 
    <td><%=Rs(0)%>&nbsp</td>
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
