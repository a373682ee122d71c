object Form1: TForm1
  Left = 225
  Top = 410
  Width = 544
  Height = 336
  Caption = 'Form1'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 200
    Top = 48
    Width = 36
    Height = 13
    Caption = '공개키'
  end
  object Label2: TLabel
    Left = 8
    Top = 88
    Width = 24
    Height = 13
    Caption = '입력'
  end
  object Label3: TLabel
    Left = 8
    Top = 128
    Width = 36
    Height = 13
    Caption = '인코딩'
  end
  object Label4: TLabel
    Left = 16
    Top = 184
    Width = 36
    Height = 13
    Caption = '디코딩'
  end
  object Edit1: TEdit
    Left = 80
    Top = 88
    Width = 121
    Height = 21
    ImeName = '한국어(한글) (MS-IME98)'
    TabOrder = 0
  end
  object Edit2: TEdit
    Left = 88
    Top = 128
    Width = 121
    Height = 21
    ImeName = '한국어(한글) (MS-IME98)'
    TabOrder = 1
  end
  object Edit4: TEdit
    Left = 248
    Top = 48
    Width = 25
    Height = 21
    ImeName = '한국어(한글) (MS-IME98)'
    TabOrder = 2
    Text = '37'
  end
  object Button1: TButton
    Left = 248
    Top = 104
    Width = 75
    Height = 25
    Caption = 'encoding'
    TabOrder = 3
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 256
    Top = 168
    Width = 75
    Height = 25
    Caption = 'decoding'
    TabOrder = 4
    OnClick = Button2Click
  end
  object Edit3: TEdit
    Left = 80
    Top = 176
    Width = 121
    Height = 21
    ImeName = '한국어(한글) (MS-IME98)'
    TabOrder = 5
  end
end
