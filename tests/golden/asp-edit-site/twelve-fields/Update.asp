<%
    Dim Rs
    Set Rs = server.CreateObject("adodb.recordset")
        
    Set Rs = Session("Rs")
    Rs(0) = Request("txtfield0")
    Rs(1) = Request("txtfield1")
    Rs(2) = Request("txtfield2")
    Rs(3) = Request("txtfield3")
    Rs(4) = Request("txtfield4")
    Rs(5) = Request("txtfield5")
    Rs(6) = Request("txtfield6")
    Rs(7) = Request("txtfield7")
    Rs(8) = Request("txtfield8")
    Rs(9) = Request("txtfield9")
    Rs(10) = Request("txtfield10")
    Rs(11) = Request("txtfield11")
    Rs.Update 
    
    Response.Redirect "edit.asp"
    
    
%>
